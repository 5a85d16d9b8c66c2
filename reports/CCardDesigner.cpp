/*
 * Drives a report designer window as both the editor and the painter of card layouts. Calls go
 * through m_window to the creator and its page editor, reaching either the current page (size,
 * background, new fields) or a page found by number across the editor's groups (filter, records,
 * drawing). The window is held by a QPointer, so once it has been deleted elsewhere calls do
 * nothing or return a neutral value. drawPage takes no record itself, so prefillPage and
 * bindFreeBlocks have to come before it.
 */
#include "reports/CCardDesigner.h"

#include "reports/CDrawMode.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "reports/CReportCreator.h"
#include "reports/CReportCreatorWin.h"
#include "reports/CReportPE.h"
#include "reports/CCustomReport.h"

#include <QDataStream>

namespace {
// Fixes the QDataStream encoding used by load, so stored bytes decode the same way whichever Qt
// release runs the program.
constexpr int kCardStreamVersion = 12;
constexpr qint8 kBackgroundStretched = 2;
} // namespace

CCardDesigner::CCardDesigner(CDataFile* file, CAppSettings* settings, QWidget* parent, int mode)
    : m_window(new CReportCreatorWin(file, settings, parent, mode)), m_file(file) {}

// A parent may have deleted the window already. The QPointer is then null and deleting null does
// nothing, so the window is not deleted twice.
CCardDesigner::~CCardDesigner() {
    delete m_window.data();
}

std::unique_ptr<ICardDesigner> CCardDesigner::make(CDataFile* file, CAppSettings* settings, QWidget* parent,
                                                   int mode) {
    return std::make_unique<CCardDesigner>(file, settings, parent, mode);
}

int CCardDesigner::exec() {
    return m_window ? m_window->exec() : 0;
}

void CCardDesigner::setCardIndex(int position) {
    if (m_window) {
        m_window->creator->cardIndex = position;
    }
}

// -1 stands for a window that is gone, which keeps that case apart from an unsaved value of 0.
int CCardDesigner::unsavedMarker() const {
    return m_window ? m_window->creator->unsaved : -1;
}

void CCardDesigner::init() {
    if (m_window) {
        m_window->creator->init();
    }
}

bool CCardDesigner::load(const QByteArray& bytes) {
    if (!m_window) {
        return false;
    }
    QDataStream in(bytes);
    in.setVersion(kCardStreamVersion);
    // The editor reports success as 0, hence the comparison.
    return m_window->creator->pageEditor->load(in) == 0;
}

void CCardDesigner::setFileName(const QString& name) {
    if (m_window) {
        m_window->creator->pageEditor->fileName = name;
    }
}

void CCardDesigner::setReportName(const QString& name) {
    if (m_window) {
        m_window->creator->pageEditor->name = name;
    }
}

QString CCardDesigner::reportName() const {
    return m_window ? m_window->creator->pageEditor->name : QString();
}

QPointF CCardDesigner::docViewTranslate() const {
    return m_window ? m_window->creator->pageEditor->calcDocViewTranslate() : QPointF();
}

// A non-null result also proves that m_window is alive, which lets addField use the window without
// testing it again.
CREPage* CCardDesigner::current() const {
    return m_window ? m_window->creator->pageEditor->currentPage : nullptr;
}

bool CCardDesigner::hasCurrentPage() const {
    return current() != nullptr;
}

// Without a current page the result is a default QSizeF, which is invalid (-1 by -1) rather than
// zero-sized.
QSizeF CCardDesigner::pageSize() const {
    const CREPage* page = current();
    return page ? QSizeF(page->width, page->height) : QSizeF();
}

void CCardDesigner::setPageSize(QSizeF size) {
    if (CREPage* page = current()) {
        page->setPageSize(size);
    }
}

void CCardDesigner::setPageBackground(const QImage& picture) {
    if (CREPage* page = current()) {
        page->bgImage = picture;
        page->bgMode = kBackgroundStretched;
    }
}

void CCardDesigner::setDefaultCard(bool on) {
    if (CREPage* page = current()) {
        page->defaultCard = on;
    }
}

void CCardDesigner::addField(const CardFieldItem& item) {
    if (!current()) {
        return;
    }
    // The designer's own data item: a frame owning a data-field content,
    // placed at the view point mapped to the page and pulled inside it.
    CREPageItem* content = m_window->creator->pageEditor->addDataItem(item.caption, item.viewPoint, item.size);
    content->type = item.contentType;
    content->fieldId = item.fieldId;
    content->alignment = item.alignment;
    // The default font has to come first: assigned after setPointSize, it would put its own size
    // back.
    content->font = CREPageItem::defaultFont();
    content->font.setPointSize(item.pointSize);
    // For other content types index stays as addDataItem left it.
    if (item.contentType == CREPageItem::ItListImage) {
        content->index = item.imageSlot;
    }
}

// Numbers the pages from 0 straight through all groups, taking each passed group's size off the
// number. With groups of 2 and 3 pages, page 3 is not below 2, becomes 1, and gives the second
// page of the second group. Null groups are skipped; a negative number or one past the end gives
// null.
CREPage* CCardDesigner::pageAt(int page) const {
    if (!m_window || page < 0) {
        return nullptr;
    }
    for (const QVector<CREPage*>* group : qAsConst(m_window->creator->pageEditor->groups)) {
        if (!group) {
            continue;
        }
        if (page < group->size()) {
            return group->at(page);
        }
        page -= group->size();
    }
    return nullptr;
}

// Passes over null groups just as pageAt does, so 0 to pageCount() - 1 are exactly the numbers
// pageAt can resolve.
int CCardDesigner::pageCount() const {
    if (!m_window) {
        return 0;
    }
    int count = 0;
    for (const QVector<CREPage*>* group : qAsConst(m_window->creator->pageEditor->groups)) {
        count += group ? group->size() : 0;
    }
    return count;
}

void CCardDesigner::setPageSearch(int page, CDataFile::sFormulaElement* search) {
    if (CREPage* p = pageAt(page)) {
        p->filter = search;
    }
}

void CCardDesigner::setPageThumbs(int page, const QList<QImage>& thumbs) {
    if (CREPage* p = pageAt(page)) {
        QList<QImage> copies = thumbs;
        QList<QImage*> pointers;
        for (QImage& image : copies) {
            pointers << &image;
        }
        p->setThumbImg(pointers);
    }
}

// -1 means that no page has this number.
int CCardDesigner::repeatCount(int page) const {
    const CREPage* p = pageAt(page);
    return p ? p->repeatCount : -1;
}

void CCardDesigner::prefillPage(int page, int record, int pageNumber) {
    if (CREPage* p = pageAt(page)) {
        // The record and page number go onto the page first because prefillData takes no
        // arguments.
        p->recordIndex = record;
        p->pageNumber = pageNumber;
        p->prefillData();
    }
}

bool CCardDesigner::pageIsRecordBound(int page) const {
    return CCustomReport::preparePrintReportBlock(pageAt(page));
}

// Gives the record to blocks that preparePrintReportBlock finds free of record data. Record-bound
// blocks, empty frames and other kinds of content keep the binding they have.
void CCardDesigner::bindFreeBlocks(int page, int record, int pageNumber) {
    CREPage* p = pageAt(page);
    if (!p) {
        return;
    }
    for (CREPageItem* frame : qAsConst(p->items)) {
        CREPageItem* content = frame ? frame->content : nullptr;
        if (!content || content->type != CREPageItem::ItBlock ||
            CCustomReport::preparePrintReportBlock(content->block)) {
            continue;
        }
        // The block content draws from its own binding; the frame keeps it too.
        frame->recordIndex = content->recordIndex = record;
        frame->pageNumber = content->pageNumber = pageNumber;
        content->index = 0;
    }
}

void CCardDesigner::drawPage(int page, QPainter* painter, QRectF rect, double scale, bool highlight,
                             bool renderBigFont) {
    // A page can only be found while the window exists, so m_window needs no test of its own
    // below.
    CREPage* p = pageAt(page);
    if (!p || !painter) {
        return;
    }
    CDrawMode mode;
    mode.clipText = true;
    mode.plainText = false;
    mode.outputMode = true;
    mode.showBoundaries = true;
    mode.dataFile = m_file;
    // Scale and highlight are stored on the page and outlast the call, so each draw sets both
    // anew.
    p->drawScale = scale;
    p->selMode = highlight;
    p->draw(painter, rect, &mode, m_window->creator->pageEditor->style.get(), true, renderBigFont);
}

CReportCreatorWin* CCardDesigner::window() const {
    return m_window.data();
}
