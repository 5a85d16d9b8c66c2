// What Ok builds: the checklist row or the card as a block of field items,
// the block repeated over the page, the title line, and the report file.
//
// Positions handed to the designer are design-view positions, which it maps
// onto the page through its view transform. The design is never shown; its
// view has no extent, so the page's origin in the view is its margin and
// the layout does not depend on any screen.
#include "reports/CWizardContentList.h"

#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "reports/CReportPE.h"
#include "reports/CWCLContainer.h"
#include "reports/CWCLContainerWidget.h"
#include "reports/CWCLItem.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeSpinBox.h"

#include <QDataStream>
#include <QDebug>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include "settings/ProgramText.h"

namespace {

constexpr double g = 7.5; // the layout grid
constexpr int kLastReportNumber = 999999;

// Cuts toward zero: the layout works in whole units.
int cut(double v) {
    return int(v);
}

// The grid line at or below v.
int snap(double v) {
    // 100 is 13 whole steps, 97.5, which comes out as 97. Snapping that 97 again gives 90, so
    // snapping a snapped value can lose a step.
    return cut(cut(v / g) * g);
}

} // namespace

// Counts the grid steps in the page height less 370 and divides them by the lineHeight + 1 steps
// of a row: a height of 1000 with lineHeight 3 leaves 630, or 84 steps, so 21 rows. A page lower
// than 370 gives zero or less, and the checklist then places no row.
int CWizardContentList::rowsPerPage(double pageHeight, int lineHeight) {
    return cut(snap(cut(pageHeight - 370)) / g) / (lineHeight + 1);
}

// Returns the lowest number not on disk, so a number freed by deleting a report is used again. The
// folder must already end in a slash.
QString CWizardContentList::freeReportName(const QString& folder) {
    for (int n = 1; n < kLastReportNumber; ++n) {
        const QString name = QStringLiteral("wizard_report%1.hxr").arg(n);
        if (!QFileInfo::exists(folder + name)) {
            return name;
        }
    }
    return QStringLiteral("wizard_report%1.hxr").arg(kLastReportNumber);
}

// An empty result means there is nowhere to write, which saveDesign takes as a failure. Otherwise
// the path ends in a slash, since the file name is appended directly.
QString CWizardContentList::reportFolder() const {
    QString folder;
    if (dataFile) {
        folder = dataFile->storage ? dataFile->storage->getDocFolder() : dataFile->localData.docFolder;
    }
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

QList<CWizardContentList::Chosen> CWizardContentList::chosenFields() const {
    QList<Chosen> fields;
    for (const CWCLItem* tile : qAsConst(containers.at(FieldOrder)->getWidget()->items)) {
        if (tile) {
            fields.append({tile->fieldIndex, tile->fieldType});
        }
    }
    return fields;
}

void CWizardContentList::OnAddField(QPoint p, int field, CREPage* block, CReportPE* design, QSize s,
                                    int imageNumber) {
    if (!dataFile || field < 0 || field >= dataFile->doc.docHeader.size() || !block || !design) {
        qWarning() << "CWizardContentList::OnAddField: no field" << field;
        return;
    }
    const CDataFile::sdtype& def = dataFile->doc.docHeader.at(field);
    // p is a design-view position while the block is measured in page units, so the point goes
    // back through the view transform before it is compared with the block's size.
    const QPointF q = design->calcDocViewTransform().inverted().map(QPointF(p));
    auto* content = new CREPageItem(dataFile);
    auto* frame = new CREPageItem(dataFile);
    frame->type = CREPageItem::ItFrame;
    frame->content = content;
    content->parent = frame;
    content->type = CREPageItem::ItDataField;
    frame->contentLocked = true;
    content->setText(def.caption);
    QPainterPath outline;
    outline.addRect(QRectF(0, 0, s.width(), s.height()));
    frame->setShape(outline);
    frame->setBoundSize(QSizeF(s));
    content->setBoundSize(QSizeF(s));
    // Pulls an item that would cross the right or bottom edge back to one unit inside it: 100 wide
    // at 250 in a block of 300 moves to 199.
    const double x = block->width < q.x() + s.width() + 1 ? block->width - s.width() - 1 : q.x();
    const double y = block->height < q.y() + s.height() + 1 ? block->height - s.height() - 1 : q.y();
    frame->move(x, y);
    block->moveToPage(frame);
    block->items.append(frame);
    content->fieldId = def.fieldId;
    content->isVariable = false;
    // Image lists replace the data field type set above. imageNumber is used here alone, so text
    // fields can pass -1.
    if (def.type == CDataFile::etImageList) {
        content->type = CREPageItem::ItListImage;
        content->index = imageNumber;
        content->alignment = Qt::AlignHCenter;
    }
}

void CWizardContentList::addFieldGrid(int column, int row, int field, CREPage* block, CReportPE* design, QSize s,
                                      int imageNumber) {
    OnAddField(QPoint(cut(column * layoutGrid[0]) + 10, cut(row * layoutGrid[1]) + 10), field, block, design, s,
               imageNumber);
}

void CWizardContentList::layoutChecklist(CReportPE& design, const QList<Chosen>& fields, int& ox, int oy,
                                         int rows) {
    const int L = lineHeightBox->value();
    const int C = columnsBox->value();
    const int bw = snap(cut((pageWidth - 80) / C));
    const int rowHeight = cut(g * (L + 1));
    CREPage* block = design.addBlock(QSizeF(bw, rowHeight), QStringLiteral("block"));
    // The list must not be empty, which OnOk checks first. With a block 352 wide and four fields,
    // each is 88 wide but positions step by 66.67, since positions are in view units and sizes in
    // page units.
    const int fw = bw / fields.size();
    const double s = fw / 1.32;
    for (int i = 0; i < fields.size(); ++i) {
        OnAddField(QPoint(snap(cut(i * s + 10)) + 3, 0), fields.at(i).fieldIndex, block, &design,
                   QSize(fw, cut((L + 1) * g)), 0);
    }
    // ox is a reference, so this shift also reaches addTitleLine, which OnOk calls afterwards with
    // the same variable.
    ox += 30;
    for (int c = 0; c < C; ++c) {
        for (int r = 0; r < rows; ++r) {
            design.addBlockItem(block, QPoint(snap(cut(c * cut(g) + c * bw / 1.32)) + ox,
                                              snap(cut(6 * g) + r * cut((L + 1) * g)) + oy));
        }
    }
}

void CWizardContentList::layoutCards(CReportPE& design, QList<Chosen> fields, int ox, int oy) {
    const int L = lineHeightBox->value();
    const int C = columnsBox->value();
    const int R = rowsBox ? rowsBox->value() : 1;
    const int Im = imagesBox->value();
    // Card size in grid cells; a page too small for the grid still gets
    // cards of one cell, not cards of no or negative size.
    const int cw = std::max(1, (cut(cut(pageWidth) / g) - C - 6) / C);
    // A height of 1123 holds 149 grid cells; with three rows, 149 - 3 - 14 leaves 132, so each
    // card is 44 cells high.
    const int ch = std::max(1, (cut(cut(pageHeight) / g) - R - 14) / R);
    CREPage* block = design.addBlock(QSizeF(cut(g * cw), cut(g * ch)), QStringLiteral("block"));
    // The pictures of the card follow the chosen fields; the list the user
    // sees is left as it is.
    for (int i = 0; i < Im; ++i) {
        fields.append({imageField, int(CDataFile::etImageList)});
    }
    const int k6 = int(std::count_if(fields.cbegin(), fields.cend(),
                                     [](const Chosen& f) { return f.fieldType == CDataFile::etImageList; }));
    const bool vertical = layoutCombo->currentIndex() == 0;
    // k counts pictures and t text fields, so each kind stacks without gaps however the two are
    // mixed in the list.
    int k = 0;
    int t = 0;
    for (const Chosen& f : qAsConst(fields)) {
        const bool image = f.fieldType == CDataFile::etImageList && k6 > 0;
        if (vertical) {
            // Pictures stack in a column 0.4 of the card wide. With 44 cells of height and two
            // pictures, each is 21 cells high and the second starts 16 grid steps, 120 units,
            // below the first.
            const int iw = cut(0.4 * cw);
            const int tw = cw - iw;
            const int ih = k6 > 0 ? (ch - k6) / k6 : 0;
            const int is = cut(ih / 1.32 + 1);
            if (image) {
                OnAddField(QPoint(0, cut(g) + snap(cut(g * is) * k) + 3), f.fieldIndex, block, &design,
                           QSize(cut(g * iw), cut(g * ih)), k);
                ++k;
            } else {
                addFieldGrid(tw, L * t + 2, f.fieldIndex, block, &design, QSize(cut(g * (tw - 1)), 8 * L), -1);
                ++t;
            }
        } else {
            // Pictures stand side by side across the top and the text lines start below them. In a
            // card of 48 by 44 cells with two pictures, each is 23 by 17 cells, the second starts
            // at 145, and with L = 3 the text goes to rows 15, 18, 21.
            const int iw = k6 > 0 ? (cw - k6) / k6 : 0;
            const int ih = cut(0.4 * ch);
            const int tw = cut(cw / 1.32 - 2);
            const double top = ih / 1.32;
            const int is = cut(iw / 1.32 + 1);
            if (image) {
                OnAddField(QPoint(snap(cut(2 * g) + cut(g * is) * k) - 5, 0), f.fieldIndex, block, &design,
                           QSize(cut(g * iw), cut(g * ih)), k);
                ++k;
            } else {
                addFieldGrid(1, cut(L * t + 3 + top), f.fieldIndex, block, &design, QSize(cut(g * tw), 8 * L),
                             -1);
                ++t;
            }
        }
    }
    // Steps from card to card are in view units too: 48 by 44 cells give steps of 37 and 34, so
    // the second column starts at ox + 285 and the second row at oy + 300.
    const int sx = cut(cw / 1.32 + 1);
    const int sy = cut(ch / 1.32 + 1);
    for (int c = 0; c < C; ++c) {
        for (int r = 0; r < R; ++r) {
            design.addBlockItem(block, QPoint(snap(cut(2 * g) + cut(g * sx) * c) + ox,
                                              snap(cut(6 * g) + cut(g * sy) * r) + oy));
        }
    }
}

void CWizardContentList::addTitleLine(CReportPE& design, int ox, int oy, int rows) {
    const int place = titleCombo->currentIndex();
    // Index 0 leaves out the whole line: date and page number are not added either, even when
    // their boxes are checked.
    if (place == 0) {
        return;
    }
    const int L = lineHeightBox->value();
    const QSize size(160, cut(L * g));
    // Below the top position, the height follows from the checklist's row count, in card mode as
    // well: 21 rows with L = 3 give 22 * 18 * 1.75 = 693.
    const int ty = place == 1 ? oy + 7 : cut(cut(L * g) * (rows - 3) * 1.75);
    CREPageItem* title = design.addDataItem(QStringLiteral("Text"), QPoint(cut(ox + pageWidth * 0.5 - 160), ty), size);
    title->fieldId = QStringLiteral("#text");
    title->isVariable = false;
    title->isFreeText = true;
    title->setText(reportName);
    title->type = CREPageItem::ItLabel;
    if (dateCheck->isChecked()) {
        CREPageItem* date = design.addDataItem(t("DATE"), QPoint(ox, ty), size);
        date->fieldId = QStringLiteral("#date");
        date->isVariable = true;
        date->type = CREPageItem::ItLabel;
    }
    if (pageNumbersCheck->isChecked()) {
        CREPageItem* page = design.addDataItem(t("PAGE ") + QStringLiteral("#"), QPoint(cut(pageWidth - 220), ty), size);
        page->fieldId = QStringLiteral("#pagenumber");
        page->isVariable = true;
        page->type = CREPageItem::ItLabel;
    }
}

// The report goes through a temporary file that replaces the target only
// once it is complete; on any failure nothing is left behind.
bool CWizardContentList::saveDesign(CReportPE& design) {
    const QString folder = reportFolder();
    const QString name = freeReportName(folder);
    design.fileName = name;
    QSaveFile file(folder + name);
    bool ok = !folder.isEmpty() && file.open(QIODevice::WriteOnly);
    if (ok) {
        QDataStream out(&file);
        // A fixed stream version keeps the encoding of Qt types the same whichever Qt writes the
        // file; code that reads it has to set the same number.
        out.setVersion(12);
        // commit() must stay last in the chain: it puts the file in place, and without it
        // QSaveFile discards what was written.
        ok = design.save(out) == 0 && out.status() == QDataStream::Ok && file.commit();
    }
    if (!ok) {
        qWarning() << "CWizardContentList: the report" << folder + name << "could not be saved:" << file.errorString();
        showError(t("Error"), t("Can't save report!"));
        return false;
    }
    reportPath = folder + name;
    result = 0;
    return true;
}

void CWizardContentList::OnOk() {
    const QList<Chosen> fields = chosenFields();
    if (fields.isEmpty()) {
        result = -1;
        closeFrame();
        return;
    }
    CReportPE design(dataFile, settings, nullptr);
    design.gridStepX = reportGridX;
    design.gridStepY = reportGridY;
    design.name = reportName;
    design.currentPage->setPageSize(QSizeF(pageWidth, pageHeight));
    // No view extent: the page is not centred in a view nobody sees.
    design.resize(0, 0);
    design.viewport()->resize(0, 0);
    // Taken only after the page size and the empty view are set, since the origin depends on both.
    const QPointF origin = design.calcDocViewTranslate();
    int ox = cut(origin.x());
    const int oy = cut(origin.y());
    const int rows = rowsPerPage(pageHeight, lineHeightBox->value());
    if (mode == 0) {
        layoutChecklist(design, fields, ox, oy, rows);
    } else {
        layoutCards(design, fields, ox, oy);
    }
    addTitleLine(design, ox, oy, rows);
    // After a failed save the wizard stays open with its choices, so the user can press Ok again.
    if (saveDesign(design)) {
        closeFrame();
    }
}
