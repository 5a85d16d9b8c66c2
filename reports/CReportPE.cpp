// The document side of the page editor: a new report, pages and blocks.
#include "reports/CReportPE.h"

#include "reports/CDrawMode.h"
#include "reports/CREPage.h"
#include "reports/CStyle.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"

#include <QWidget>

// newReport comes last, as it needs the style and the drawing mode to exist. Without settings the
// style is built on a null application style.
CReportPE::CReportPE(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : QAbstractScrollArea(parent), dataFile(dataFile), settings(settings),
      style(std::make_unique<CStyle>(settings ? settings->style.get() : nullptr)),
      drawMode(std::make_unique<CDrawMode>()) {
    drawMode->showBoundaries = true;
    drawMode->dataFile = dataFile;
    // The page and its frame cover every pixel of the viewport.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    // Moves are then reported with no button pressed too.
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
    setAcceptDrops(true);
    fadeTimer.setSingleShot(true);
    connect(&fadeTimer, &QTimer::timeout, viewport(), QOverload<>::of(&QWidget::update));
    newReport();
}

// The pages were given the raw style pointer, so they are destroyed here, before the style member
// goes.
CReportPE::~CReportPE() {
    clear();
}

// Drops the pointers to pages and frames first, then destroys what they point to. It leaves no
// current page, so the caller has to provide one, as newReport does.
void CReportPE::clear() {
    currentPage = nullptr;
    fades.clear();
    currentItem = nullptr;
    editMode = EmNone;
    for (QVector<CREPage*>* group : qAsConst(groups)) {
        qDeleteAll(*group);
        delete group;
    }
    groups.clear();
    qDeleteAll(blocks);
    blocks.clear();
}

CREPage* CReportPE::newPage(QSizeF size, const QString& pageName) {
    auto* page = new CREPage(style.get(), dataFile);
    page->setPageSize(size);
    page->name = pageName;
    return page;
}

// The counter for block keys is not reset, so blocks added later do not repeat a key handed out
// before.
void CReportPE::newReport() {
    clear();
    auto* page = new CREPage(style.get(), dataFile);
    page->name = StaticTranslate::t(QStringLiteral("Untitled"));
    groups.append(new QVector<CREPage*>{page});
    currentPage = page;
    name = StaticTranslate::t(QStringLiteral("New report"));
    fileName = QStringLiteral("untitled.hxr");
    gridOn = 1;
    snapOn = 1;
    drawMode->showBoundaries = true;
    gridStepX = 10;
    gridStepY = 10;
    zoom = 0.75;
    updateView();
}

CREPage* CReportPE::addBlock(QSizeF size, const QString& blockName) {
    CREPage* block = newPage(size, blockName);
    block->blockKey = m_nextBlockKey++;
    blocks.append(block);
    return block;
}

CREPage* CReportPE::addPage(QSizeF size, const QString& pageName) {
    // There is no group right after clear, so the first one is made on demand. The new page does
    // not become current.
    if (groups.isEmpty()) {
        groups.append(new QVector<CREPage*>);
    }
    CREPage* page = newPage(size, pageName);
    groups.first()->append(page);
    return page;
}

QString CReportPE::blockKey(const CREPage* block) const {
    // The pointer is looked up before it is read. The cast only suits the list's element type; the
    // block is not changed.
    if (!block || !blocks.contains(const_cast<CREPage*>(block))) {
        return QString();
    }
    return QString::number(block->blockKey);
}
