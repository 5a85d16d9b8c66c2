// The property rows of the selected item: which rows the grid shows for it,
// how an edited row changes it, and the "Field" row's conversions.
#include "reports/CReportCreator.h"

#include "database/CDataFile.h"
#include "reports/CPWItem.h"
#include "reports/CPropertiesWidget.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "reports/CReportPE.h"
#include "settings/StaticTranslate.h"
#include "settings/ProgramText.h"

namespace {

// The keys that follow the fields in the "Field" row of a data field or
// label, in the order of their positions N to N + 3.
const char* const kConversionKeys[] = {"#text", "#pagenumber", "#date", "#dbname"};
// Paired by index with kConversionKeys: entry k of both arrays describes the choice at position N
// + k, so a change of order must be made in both.
const char* const kConversionCaptions[] = {"Text", "Page number", "Date", "DB Name"};

CPWItem* choice(const QString& name, const QStringList& values, int index) {
    auto* row = new CPWItem(name, int(CPWItem::RtChoice));
    row->values = values;
    row->index = index;
    return row;
}

CPWItem* alignmentRow(int alignment) {
    auto* row = new CPWItem(t("Alignment"), int(CPWItem::RtAlignment));
    row->alignment = alignment;
    return row;
}

QStringList frameChoices() {
    return {t("None"), t("Solid")};
}

// Both ends are included, and `to` below `from` gives an empty list. A row's index counts from 0,
// so in numbers(1, 29) index 0 shows "1" and index 28 shows "29".
QStringList numbers(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) {
        out << QString::number(i);
    }
    return out;
}

QStringList barcodeKinds() {
    QStringList out;
    // The position in this list is the value kept in barcodeKind: 0 is QR Code, 5 is EAN 13.
    // Inserting or reordering entries would change the kind of items already set.
    for (const char* kind : {"QR Code", "Codabar", "Code 128", "Code 39", "Code 93", "EAN 13", "EAN 8",
                             "Interleaved 2 of 5", "MSI", "Postnet", "UPC"}) {
        out << t(kind);
    }
    return out;
}

// Gives -1 when the id is absent. The callers count on that: the bar code row adds 1 to reach its
// "some text" entry, and the "Field" row goes on to look among the conversions.
int lastIndexOf(const QStringList& list, const QString& id) {
    return list.lastIndexOf(id);
}

} // namespace

// The selected frame when exactly one is selected, else null.
static CREPageItem* singleSelection(CReportPE* editor) {
    QList<CREPageItem*> sel;
    editor->currentPage->getSelected(sel, false);
    return sel.size() == 1 ? sel.first() : nullptr;
}

// Builds the rows by the kind of the selected item's content. OnPropertyChanged reads them back by
// position under the same chain of conditions, so a row added, dropped or moved here needs the
// same change there.
void CReportCreator::OnPageSelectionChanged() {
    QList<CREPageItem*> sel;
    pageEditor->currentPage->getSelected(sel, false);
    if (sel.size() != 1) {
        propertiesWidget->clear();
        updateStates();
        return;
    }
    CREPageItem* c = sel.first()->content;
    if (!c) {
        updateStates();
        return;
    }
    QVector<CPWItem*> rows;
    const int N = textFieldIds.size();
    // Tested before the types, so a free text gets these rows whatever its type is.
    // OnPropertyChanged starts with the same test.
    if (c->fieldId.startsWith(QLatin1String("#text"))) {
        auto* font = new CPWItem(t("Font"), c->font);
        font->text = c->text;
        rows = {new CPWItem(t("Text"), c->text), new CPWItem(t("Color"), c->color), font,
                choice(t("Frame"), frameChoices(), c->frameStyle), new CPWItem(t("Frame Color"), c->frameColor)};
    } else if (c->type == CREPageItem::ItImage) {
        propertiesWidget->clear();
        updateStates();
        return;
    } else if (c->type == CREPageItem::ItListImage) {
        rows = {choice(t("Image") + QStringLiteral(" #"), numbers(1, 29), c->index), alignmentRow(c->alignment),
                choice(t("Fit to"), {t("None"), t("Width")}, c->fitMode)};
    } else if (c->type == CREPageItem::ItBlock) {
        // The ordinals must run 0 to n - 1 without gaps, because they serve directly as positions
        // in the "Order" list. With three block items the list is "1" to "3", and ordinal 2 shows
        // "3".
        pageEditor->renumberBlockItems();
        int blockItems = 0;
        for (const CREPageItem* frame : qAsConst(pageEditor->currentPage->items)) {
            blockItems += frame->content && frame->content->type == CREPageItem::ItBlock ? 1 : 0;
        }
        rows = {choice(t("Order") + QStringLiteral(" #"), numbers(1, blockItems), c->blockOrdinal),
                choice(t("Frame"), frameChoices(), c->frameStyle), new CPWItem(t("Frame Color"), c->frameColor)};
    } else if (c->type == CREPageItem::ItIcon) {
        // Position 0 is "All", so iconChoice 1 to 3 match the numbers shown.
        rows = {alignmentRow(c->alignment),
                choice(t("Image") + QStringLiteral(" #"), QStringList{t("All")} + numbers(1, 3), c->iconChoice)};
    } else if (c->type == CREPageItem::ItBarcode) {
        // The first entry stands for no field, which puts field k at position k + 1. An id that is
        // not in barcodeFieldIds gives -1 + 1 = 0 and so shows "some text".
        QStringList fields{t("some text")};
        for (const QString& id : qAsConst(barcodeFieldIds)) {
            fields << dataFile->doc.docHeader.at(dataFile->indexByFieldID(id)).caption;
        }
        rows = {choice(t("Field"), fields, lastIndexOf(barcodeFieldIds, c->fieldId) + 1),
                choice(t("Bar code"), barcodeKinds(), c->barcodeKind), new CPWItem(t("Text"), c->text),
                new CPWItem(t("Color"), c->color), alignmentRow(c->alignment)};
    } else {
        rows = {new CPWItem(t("Color"), c->color), new CPWItem(t("Font"), c->font), alignmentRow(c->alignment),
                choice(t("Frame"), frameChoices(), c->frameStyle), new CPWItem(t("Frame Color"), c->frameColor)};
        // Only items that are not variable get the sixth row. OnPropertyChanged tells the two
        // cases apart by the number of rows.
        if (!c->isVariable) {
            QStringList fields;
            for (const QString& id : qAsConst(textFieldIds)) {
                fields << dataFile->doc.docHeader.at(dataFile->indexByFieldID(id)).caption;
            }
            // The conversions follow the fields, so that they can be chosen.
            for (const char* caption : kConversionCaptions) {
                fields << t(caption);
            }
            int position = lastIndexOf(textFieldIds, c->fieldId);
            // Runs only while no field has matched, and stops at the first key that fits. With N =
            // 4 fields, "#date" is key 2 and gives position 6.
            for (int k = 0; position < 0 && k < 4; ++k) {
                if (c->fieldId.startsWith(QLatin1String(kConversionKeys[k]))) {
                    position = N + k;
                }
            }
            rows << choice(t("Field"), fields, qMax(0, position));
        }
    }
    propertiesWidget->setList(rows);
    updateStates();
}

// Takes the selected block out of the order and puts it back at position c. Ordinals above the old
// place d move down by one, then those at c or above move up by one. With 0, 1, 2, 3 and d = 0, c
// = 2, the items 1 and 2 become 0 and 1, item 3 goes to 2 and back to 3, and the selected one gets
// 2. With c equal to d nothing changes.
void CReportCreator::moveBlock(CREPageItem* selected, int c) {
    const int d = selected->blockOrdinal;
    int n = 0;
    for (CREPageItem* frame : qAsConst(pageEditor->currentPage->items)) {
        CREPageItem* item = frame->content;
        if (!item || item->type != CREPageItem::ItBlock) {
            continue;
        }
        ++n;
        const int e = item->blockOrdinal;
        const int shifted = e > d ? e - 1 : e;
        item->blockOrdinal = shifted >= c ? shifted + 1 : shifted;
    }
    // The loop also renumbers the selected item, so its ordinal is set only afterwards. The cap at
    // n - 1 keeps the order free of gaps when c lies past the end.
    selected->blockOrdinal = c < n ? c : n - 1;
}

// Writes all rows back to the item, not just the edited one. The size checks in the branches keep
// the fixed row positions within the list when the grid does not hold the rows of this kind of
// item.
void CReportCreator::OnPropertyChanged() {
    CREPageItem* frame = singleSelection(pageEditor);
    if (!frame || !frame->content) {
        return;
    }
    CREPageItem* c = frame->content;
    const QVector<CPWItem*>& rows = propertiesWidget->items;
    bool changed = false;
    if (c->fieldId.startsWith(QLatin1String("#text"))) {
        if (rows.size() >= 5) {
            c->assignText(rows[0]->text);
            c->color = rows[1]->color;
            c->font = rows[2]->font;
            c->frameStyle = rows[3]->index;
            c->frameColor = rows[4]->color;
        }
    } else if (c->type == CREPageItem::ItImage) {
        // Pictures have no rows.
    } else if (c->type == CREPageItem::ItListImage) {
        if (rows.size() == 3) {
            c->index = rows[0]->index;
            c->alignment = rows[1]->alignment;
            c->fitMode = rows[2]->index;
        }
    } else if (c->type == CREPageItem::ItBlock) {
        if (rows.size() == 3) {
            // Called at every edit of a block item, also when only the frame was changed; the
            // "Order" row then still holds the item's own ordinal and the order stays as it is.
            moveBlock(c, rows[0]->index);
            c->frameStyle = rows[1]->index;
            c->frameColor = rows[2]->color;
        }
    } else if (c->type == CREPageItem::ItIcon) {
        if (rows.size() == 2) {
            c->alignment = rows[0]->alignment;
            c->iconChoice = rows[1]->index;
        }
    } else if (c->type == CREPageItem::ItBarcode) {
        if (rows.size() >= 5) {
            const int p = rows[0]->index;
            // Undoes the shift by one of the "some text" entry: position 3 is
            // barcodeFieldIds.at(2), while 0 or a position past the list clears the field.
            c->fieldId = p <= 0 || p - 1 >= barcodeFieldIds.size() ? QString() : barcodeFieldIds.at(p - 1);
            c->barcodeKind = rows[1]->index;
            c->assignText(rows[2]->text);
            c->color = rows[3]->color;
            c->alignment = rows[4]->alignment;
        }
    } else if (rows.size() >= 5) {
        c->color = rows[0]->color;
        c->font = rows[1]->font;
        c->alignment = rows[2]->alignment;
        c->frameStyle = rows[3]->index;
        c->frameColor = rows[4]->color;
        if (rows.size() >= 6) {
            // Must come after the alignment row is stored: a conversion to text, page number, date
            // or database name resets the alignment to 0, which the row's old value would
            // otherwise overwrite.
            itemConverter(c, propertiesWidget, 5, &changed);
        }
    }
    // A new field id can call for other rows, as a free text or a variable item has a different
    // set. This stays after the last use of `rows`, which refers to the grid's own list.
    if (changed) {
        OnPageSelectionChanged();
    }
    pageEditor->viewport()->update();
}

// Applies the choice of the "Field" row: positions below N are fields, N to N + 3 the conversions,
// and others leave the item as it is. `changed` is only ever set to true, so the caller must start
// it at false; it may be null.
void CReportCreator::itemConverter(CREPageItem* item, CPropertiesWidget* grid, int row, bool* changed) {
    if (row < 0 || row >= grid->items.size()) {
        return;
    }
    const QString before = item->fieldId;
    const int p = grid->items.at(row)->index;
    const int N = textFieldIds.size();
    if (p >= 0 && p < N) {
        item->fieldId = textFieldIds.at(p);
        item->assignText(dataFile->doc.docHeader.at(dataFile->indexByFieldID(item->fieldId)).caption);
        item->isVariable = false;
        item->isFreeText = false;
    } else if (p == N) {
        // The item keeps its present text, which becomes the editable free text. From now on the
        // "#text" prefix selects its rows.
        item->fieldId = QStringLiteral("#text");
        item->alignment = 0;
        item->type = CREPageItem::ItLabel;
        item->isVariable = false;
        item->isFreeText = true;
    } else if (p >= N + 1 && p <= N + 3) {
        const char* const texts[] = {"PAGE ", "DATE", "DB NAME"};
        // The keys include "#text" but the texts do not, so their indexes differ by one. With N =
        // 4, position 6 takes key 2, "#date", and texts[1], "DATE".
        item->fieldId = QString::fromLatin1(kConversionKeys[p - N]);
        item->alignment = 0;
        item->type = CREPageItem::ItLabel;
        // A variable item no longer gets a "Field" row, so the grid offers no way back from this
        // conversion.
        item->isVariable = true;
        item->isFreeText = false;
        item->assignText(p == N + 1 ? t(texts[0]) + QStringLiteral("#") : t(texts[p - N - 1]));
    }
    if (item->fieldId != before && changed) {
        *changed = true;
    }
}
