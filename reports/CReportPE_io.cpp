// The ".hxr" report file (also the form of card layouts inside a database).
// A QDataStream at stream version 12:
//   magic     the C string "HoardexReportFile->" (count 20, then the bytes and a zero)
//   version   int32 (262 written)
//   name      QString, then the int32 1 and the first page's framed thumbnail
//   from 257  gridOn, snapOn (int32), from 262 the boundaries flag (int32),
//             from 257 both grid steps (double)
//   from 258  block count and block page records
//   groups    group count; per group a page count and the page records
//
// Reports are copied between users and card layouts travel inside shared
// databases, so the reader trusts nothing: every count is bounded by the
// bytes left, every number is checked, and a damaged file leaves the open
// document as it was (it is read into a document of its own and swapped in
// only when whole).
#include "reports/CReportPE.h"

#include "database/HxStreamReader.h"
#include "reports/CDrawMode.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "settings/StaticTranslate.h"

#include <QDataStream>

#include <cmath>

namespace {

const char kMagic[] = "HoardexReportFile->";
const QByteArray kMagicBytes(kMagic, int(sizeof kMagic)); // with the zero byte
constexpr int kStreamVersion = 12;
// The least bytes of a page record of the oldest form (size and frame count).
constexpr int kLeastPageBytes = 20;
// The least bytes of a group (its page count).
constexpr int kLeastGroupBytes = 4;

bool validGridStep(double step) {
    return step >= 0 && step <= CREPage::kMaxSide;
}

} // namespace

// A document read from a file, owned here until it replaces the open one.
struct CReportPE::Document {
    QString name;
    int gridOn = 0;
    int snapOn = 0;
    bool showBoundaries = false;
    double gridStepX = 0;
    double gridStepY = 0;
    QVector<CREPage*> blocks;
    QVector<QVector<CREPage*>*> groups;

    ~Document() {
        qDeleteAll(blocks);
        for (QVector<CREPage*>* group : qAsConst(groups)) {
            qDeleteAll(*group);
            delete group;
        }
    }
};

int CReportPE::save(QDataStream& s) {
    s.setVersion(kStreamVersion);
    m_error.clear();
    if (groups.isEmpty() || groups.first()->isEmpty()) {
        m_error = tr("The report has no page to write.");
        return -1;
    }
    CREPage* first = groups.first()->first();
    first->generateThumbnail(true);
    s << kMagic << qint32(kVersion) << name << qint32(1) << *first->thumbnail;
    first->generateThumbnail(false);
    s << qint32(gridOn) << qint32(snapOn) << qint32(drawMode->showBoundaries ? 1 : 0) << gridStepX << gridStepY;

    for (QVector<CREPage*>* group : qAsConst(groups)) {
        for (CREPage* page : qAsConst(*group)) {
            for (CREPageItem* frame : qAsConst(page->items)) {
                CREPageItem* c = frame->content;
                if (c && c->type == CREPageItem::ItBlock) {
                    const int position = blocks.indexOf(c->block);
                    if (position >= 0) {
                        c->index = position;
                    }
                }
            }
        }
    }
    s << qint32(blocks.size());
    for (CREPage* block : qAsConst(blocks)) {
        block->save(s);
    }
    s << qint32(groups.size());
    for (QVector<CREPage*>* group : qAsConst(groups)) {
        s << qint32(group->size());
        for (CREPage* page : qAsConst(*group)) {
            page->save(s);
        }
    }
    if (s.status() != QDataStream::Ok) {
        m_error = tr("The report could not be written.");
        return -1;
    }
    return 0;
}

bool CReportPE::readDocument(HxStreamReader& r, int version, Document& doc) {
    doc.name = r.string();
    r.int32();
    r.image();
    doc.gridOn = gridOn;
    doc.snapOn = snapOn;
    doc.showBoundaries = drawMode->showBoundaries;
    doc.gridStepX = gridStepX;
    doc.gridStepY = gridStepY;
    if (version >= 257) {
        doc.gridOn = r.int32();
        doc.snapOn = r.int32();
        if (version >= 262) {
            doc.showBoundaries = r.int32() != 0;
        }
        doc.gridStepX = r.finite();
        doc.gridStepY = r.finite();
        if (!validGridStep(doc.gridStepX) || !validGridStep(doc.gridStepY)) {
            m_error = tr("The report file holds an impossible grid step.");
            return false;
        }
        // The editor divides by the steps: one too small for that (0
        // included) snaps at the finest step.
        doc.gridStepX = snapStep(doc.gridStepX);
        doc.gridStepY = snapStep(doc.gridStepY);
    }
    if (!r.ok()) {
        m_error = tr("The report file ends inside its header.");
        return false;
    }
    if (version >= 258) {
        const int n = r.count(kLeastPageBytes);
        for (int i = 0; i < n && r.ok(); ++i) {
            auto* block = new CREPage(style.get(), dataFile);
            doc.blocks.append(block);
            QString why;
            if (!block->load(r, version, &why)) {
                m_error = why.isEmpty() ? tr("Block %1 of the report file is damaged or cut short.").arg(i + 1)
                                        : tr("Block %1 of the report file cannot be drawn: it holds %2.")
                                              .arg(i + 1)
                                              .arg(why);
                return false;
            }
        }
        if (!r.ok()) {
            m_error = tr("The report file ends inside its list of blocks.");
            return false;
        }
    }
    const int groupCount = r.count(kLeastGroupBytes);
    for (int g = 0; g < groupCount && r.ok(); ++g) {
        auto* group = new QVector<CREPage*>;
        doc.groups.append(group);
        const int pageCount = r.count(kLeastPageBytes);
        for (int i = 0; i < pageCount && r.ok(); ++i) {
            auto* page = new CREPage(style.get(), dataFile);
            group->append(page);
            QString why;
            if (!page->load(r, version, &why)) {
                m_error = why.isEmpty() ? tr("Page %1 of the report file is damaged or cut short.").arg(i + 1)
                                        : tr("Page %1 of the report file cannot be drawn: it holds %2.")
                                              .arg(i + 1)
                                              .arg(why);
                return false;
            }
        }
    }
    if (!r.ok()) {
        m_error = tr("The report file ends inside its list of pages.");
        return false;
    }
    return true;
}

int CReportPE::load(QDataStream& s) {
    s.setVersion(kStreamVersion);
    m_error.clear();
    HxStreamReader r(s);
    r.uint32();
    const QByteArray magic = r.raw(kMagicBytes.size());
    if (!r.ok() || magic != kMagicBytes) {
        m_error = tr("This is not a report file.");
        return -1;
    }
    const qint32 version = r.int32();
    if (!r.ok()) {
        m_error = tr("The report file ends inside its header.");
        return -1;
    }
    if (version > kVersion) {
        newReport();
        m_error = tr("The report file was written by a newer version of the program (format %1).").arg(version);
        return -1;
    }
    Document doc;
    if (!readDocument(r, version, doc)) {
        return -1;
    }

    clear();
    name = doc.name;
    gridOn = doc.gridOn;
    snapOn = doc.snapOn;
    drawMode->showBoundaries = doc.showBoundaries;
    gridStepX = doc.gridStepX;
    gridStepY = doc.gridStepY;
    std::swap(blocks, doc.blocks);
    std::swap(groups, doc.groups);
    for (CREPage* block : qAsConst(blocks)) {
        block->blockKey = m_nextBlockKey++;
        block->generateThumbnail(false);
    }
    linkBlocks();
    for (QVector<CREPage*>* group : qAsConst(groups)) {
        for (CREPage* page : qAsConst(*group)) {
            page->generateThumbnail(false);
        }
    }
    if (groups.isEmpty() || groups.first()->isEmpty()) {
        newReport();
        return 0;
    }
    currentPage = groups.first()->first();
    if (version <= 257) {
        currentPage->name = StaticTranslate::t(QStringLiteral("Pages"));
    }
    zoom = 0.75;
    updateView();
    return 0;
}

void CReportPE::linkBlocks() {
    for (QVector<CREPage*>* group : qAsConst(groups)) {
        for (CREPage* page : qAsConst(*group)) {
            for (CREPageItem* frame : qAsConst(page->items)) {
                CREPageItem* c = frame->content;
                if (!c || c->type != CREPageItem::ItBlock) {
                    continue;
                }
                if (c->index >= 0 && c->index < blocks.size()) {
                    c->block = blocks.at(c->index);
                    c->blockThumbnail = c->block->thumbnail;
                    c->fieldId = QString::number(c->block->blockKey);
                } else {
                    c->block = nullptr;
                    c->blockThumbnail = nullptr;
                }
            }
        }
    }
}
