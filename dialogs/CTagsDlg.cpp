/*
 * Lets the user choose which field values the database's tag filter lets through. updateList
 * builds one top-level item per category or tags field; addField asks countTags or countCategory
 * how many records carry each value and adds a tickable child for each value in use. The item data
 * under dataRole ties the tree to the database: a field index on top-level items, the filter value
 * on children. applyTagsToDB reads both back, so ticks have no effect on the database until it
 * runs.
 */
#include "dialogs/CTagsDlg.h"

#include "database/CDataFile.h"
#include "dialogs/DialogFrame.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/ScrollArea.h"

#include <QDebug>
#include <QHash>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "settings/ProgramText.h"

const QString CTagsDlg::uncategorized = QStringLiteral("Uncategorized");

namespace {

// The values a field offers and how many records carry each; the last entry
// stands for records without a value (no tag).
struct sCounted {
    QStringList values;
    QVector<int> counts;
};

// Counts by tag id, where an id is a position in the field's value list. The extra slot at the end
// counts records with no tags.
sCounted countTags(const CDataFile& df, int field) {
    const CDataFile::sdtype& def = df.doc.docHeader.at(field);
    sCounted out;
    out.values = def.values;
    out.counts.fill(0, def.values.size() + 1);
    for (CDataFile::slinedata* record : df.doc.records) {
        const QList<int> tags = record->getListIntValue(field, CDataFile::etTags, def.fieldId);
        if (tags.isEmpty()) {
            ++out.counts.last();
            continue;
        }
        // A record counts once per tag, even if it names a tag twice.
        for (int i = 0; i < tags.size(); ++i) {
            const int id = tags.at(i);
            const auto seen = tags.cbegin() + i;
            // Searches only the ids before position i, so a repeat is skipped. With four values,
            // the tags 2, 2, 5 add one to slot 2, and 5 is ignored as out of range.
            if (id >= 0 && id < def.values.size() && std::find(tags.cbegin(), seen, id) == seen) {
                ++out.counts[id];
            }
        }
    }
    return out;
}

// Counts by the text each record shows for the field. For a Category field with list values B and
// A and records A, C, C and one empty, the result is A 1, B 0, C 2 and 1 in the last slot. Other
// types keep the list order, and texts outside the list are not counted.
sCounted countCategory(const CDataFile& df, int field) {
    const CDataFile::sdtype& def = df.doc.docHeader.at(field);
    QHash<QString, int> byText;
    for (CDataFile::slinedata* record : df.doc.records) {
        ++byText[df.fieldToText(record, field, false, false)];
    }
    sCounted out;
    out.values = def.values;
    if (def.type == CDataFile::etCategory) {
        // Values typed into items join the list values, sorted, each once.
        for (auto it = byText.cbegin(); it != byText.cend(); ++it) {
            if (!it.key().isEmpty()) {
                out.values.append(it.key());
            }
        }
        // std::unique removes only neighbouring duplicates, so the sort has to come first.
        std::sort(out.values.begin(), out.values.end());
        out.values.erase(std::unique(out.values.begin(), out.values.end()), out.values.end());
    }
    for (const QString& value : qAsConst(out.values)) {
        // An empty list value gets 0 because records with empty text are counted in the last slot;
        // otherwise they would appear twice.
        out.counts.append(value.isEmpty() ? 0 : byText.value(value));
    }
    out.counts.append(byText.value(QString()));
    return out;
}

} // namespace

CTagsDlg::CTagsDlg(CDataFile* file, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), settings(settings), df(file) {
    clearButton = new QPushButton(t("Clear"), this);
    doneButton = new QPushButton(t("Done"), this);
    connect(clearButton, &QPushButton::clicked, this, &CTagsDlg::OnAll);
    connect(doneButton, &QPushButton::clicked, this, &CTagsDlg::OnNone);
    tree = new AweasomeTreeWidget(settings, QStringLiteral("CTagsDlg"), this);
    ScrollArea::setScrollBarStylesheet(static_cast<QAbstractItemView*>(tree), settings, QStringLiteral("CTagsDlg"));
    tree->resize(380, 455);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    // Sizes the dialog to 400 x 500, so it must run before the buttons are placed from height();
    // they land at y 470, below the tree, which ends at 465.
    initStyle();
    tree->move(10, 10);
    clearButton->setGeometry(10, height() - 30, 185, 20);
    doneButton->setGeometry(205, height() - 30, 185, 20);
    updateList();
}

void CTagsDlg::initStyle() {
    DialogFrame::style(settings, this, DLG_TOOL, WT_DIALOG);
    DialogFrame::style(settings, clearButton, DLG_TOOL, WT_BUTTON);
    DialogFrame::style(settings, doneButton, DLG_TOOL, WT_BUTTON);
    DialogFrame::style(settings, tree, DLG_TOOL, WT_ITEM_LIST);
    DialogFrame::place(this, t("Show items with Tags"), QSize(dialogWidth, dialogHeight));
}

void CTagsDlg::updateList() {
    qDebug() << "void CTagsDlg::updateList()";
    tree->clear();
    // Without a database the tree stays empty.
    if (!df) {
        return;
    }
    for (int i = 0; i < df->doc.docHeader.size(); ++i) {
        const int type = df->doc.docHeader.at(i).type;
        if (type == CDataFile::etCategory || type == CDataFile::etFixedCategory || type == CDataFile::etTags) {
            addField(i);
        }
    }
}

void CTagsDlg::addField(int index) {
    const CDataFile::sdtype& def = df->doc.docHeader.at(index);
    auto* fieldItem = new CheckboxTreeWidgetItem(QStringList{def.caption});
    fieldItem->setData(0, dataRole, index);
    // With ItemIsAutoTristate the field's tick follows its children: none, some or all ticked.
    // applyTagsToDB relies on this state.
    fieldItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsAutoTristate);
    // Gives a field without children a definite unticked state, so it is read as not filtering.
    static_cast<QTreeWidgetItem*>(fieldItem)->setCheckState(0, Qt::Unchecked);

    const sCounted counted = def.type == CDataFile::etTags ? countTags(*df, index) : countCategory(*df, index);
    const QString shownUncategorized = t("Uncategorized");
    QList<QTreeWidgetItem*> children;
    // Runs one step past the values to reach the last count, which belongs to records without a
    // value.
    for (int p = 0; p <= counted.values.size(); ++p) {
        const int count = counted.counts.at(p);
        // Values no record carries are not listed. If the stored filter names such a value, it has
        // no child to tick and is dropped at the next applyTagsToDB.
        if (count == 0) {
            continue;
        }
        const bool none = p == counted.values.size();
        const QString value = none ? shownUncategorized : counted.values.at(p);
        // The filter gets the plain value, without the count, and the untranslated name for the
        // last entry, so it still matches after a language change.
        const QString data = none ? uncategorized : value;
        auto* valueItem = new CheckboxTreeWidgetItem(
            QStringList{value + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')')});
        valueItem->setData(0, dataRole, data);
        valueItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        const bool ticked = def.catFilterOn && def.catFilter.contains(data);
        static_cast<QTreeWidgetItem*>(valueItem)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        children.append(valueItem);
    }
    fieldItem->addChildren(children);
    tree->addTopLevelItem(fieldItem);
    // Must follow addChildren, which determines the state, and addTopLevelItem, since an item
    // outside a tree cannot be expanded.
    if (fieldItem->checkState(0) == Qt::PartiallyChecked) {
        fieldItem->setExpanded(true);
    }
}

void CTagsDlg::applyTagsToDB() {
    if (!df) {
        return;
    }
    // Starts off and is switched on again by the first partly ticked field, so it ends up true
    // only if at least one field filters.
    df->doc.tagFilterOn = false;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* fieldItem = tree->topLevelItem(i);
        bool isNumber = false;
        const int index = fieldItem->data(0, dataRole).toInt(&isNumber);
        // Skips an item whose index does not fit the current header, as the index dates from the
        // last updateList.
        if (!isNumber || index < 0 || index >= df->doc.docHeader.size()) {
            continue;
        }
        CDataFile::sdtype& def = df->doc.docHeader[index];
        // Cleared for every field visited, so a field that stops filtering keeps no old values.
        // With two of three values ticked, the list then receives those two.
        def.catFilter.clear();
        // All ticked filters nothing, like none ticked.
        if (fieldItem->checkState(0) != Qt::PartiallyChecked) {
            def.catFilterOn = false;
            continue;
        }
        df->doc.tagFilterOn = true;
        def.catFilterOn = true;
        for (int c = 0; c < fieldItem->childCount(); ++c) {
            QTreeWidgetItem* valueItem = fieldItem->child(c);
            if (valueItem->checkState(0) == Qt::Checked) {
                def.catFilter.append(valueItem->data(0, dataRole).toString());
            }
        }
    }
}

// Unticks everything; each field item passes its state on to its children because it is
// auto-tristate. The database filter stays as it was until Done.
void CTagsDlg::OnAll() {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        static_cast<QTreeWidgetItem*>(tree->topLevelItem(i))->setCheckState(0, Qt::Unchecked);
    }
}

void CTagsDlg::OnNone() {
    // Applied before closing, so the filter is already in place when the caller continues.
    applyTagsToDB();
    if (QWidget* frame = parentWidget()) {
        frame->close();
    } else {
        close();
    }
}

void CTagsDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
}

void CTagsDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
}
