/*
 * Fills a two-column table with one editor per row object and copies edits back into those
 * objects. Text cells report through the table's itemChanged signal; buttons and combos report
 * through their row object, whose itemButtonClicked signal leads to OnItemsActions(). Both paths
 * end in OnItemsChanged(), which emits dataChanged(). The itemChanged connection lasts from the
 * end of setList() to the next clear(), so filling or emptying the table is not taken for an edit.
 */
#include "reports/CPropertiesWidget.h"

#include "reports/CPWItem.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeTableWidget.h"
#include "widgets/CColorDialog.h"
#include "widgets/CTextDlg.h"
#include "widgets/CTextDlgWin.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace {

constexpr int kRowHeight = 22;
const QString kClassName = QStringLiteral("CPropertiesWidget");

// The alignment entries in combo order: "Left", "Center", "Right".
int alignmentToEntry(int alignment) {
    // The comparison is exact, so a combined value such as Qt::AlignRight | Qt::AlignVCenter gives
    // entry 0, Left.
    return alignment == Qt::AlignRight ? 2 : alignment == Qt::AlignHCenter ? 1 : 0;
}

int entryToAlignment(int entry) {
    return entry == 1 ? Qt::AlignHCenter : entry == 2 ? Qt::AlignRight : Qt::AlignLeft;
}

} // namespace

CPropertiesWidget::CPropertiesWidget(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), dataFile(dataFile), settings(settings) {
    table = new AweasomeTableWidget(settings, kClassName, this);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setRowCount(0);
    // The columns must exist before clear() runs below, because it sets a header item on each of
    // them.
    table->setColumnCount(2);
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    clear();
}

CPropertiesWidget::~CPropertiesWidget() {
    clear();
}

void CPropertiesWidget::clear() {
    if (!table) {
        return;
    }
    // This also stops connections from piling up: setList() connects again each time, and two
    // connections would emit dataChanged() twice per text edit.
    disconnect(table, &QTableWidget::itemChanged, this, &CPropertiesWidget::OnItemsChanged);
    table->clear();
    qDeleteAll(items);
    items.clear();
    // QTableWidget::clear() deletes the header items too, so they are made anew each time; it
    // keeps the row count, which is why setRowCount(0) follows.
    const QString headers[] = {StaticTranslate::t(QStringLiteral("Property")),
                               StaticTranslate::t(QStringLiteral("Value"))};
    for (int column = 0; column < 2; ++column) {
        auto* header = new QTableWidgetItem(headers[column]);
        QFont font = header->font();
        font.setPixelSize(12);
        header->setFont(font);
        table->setHorizontalHeaderItem(column, header);
    }
    table->setRowCount(0);
}

void CPropertiesWidget::setList(QVector<CPWItem*> rows) {
    clear();
    items = rows;
    table->setRowCount(items.size());
    for (int i = 0; i < items.size(); ++i) {
        CPWItem* item = items.at(i);
        table->setRowHeight(i, kRowHeight);
        auto* caption = new QTableWidgetItem(item->name);
        caption->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(i, 0, caption);
        buildValueCell(i, item);
    }
    // Connected last, since putting items into the table also fires itemChanged.
    connect(table, &QTableWidget::itemChanged, this, &CPropertiesWidget::OnItemsChanged);
}

void CPropertiesWidget::buildValueCell(int row, CPWItem* item) {
    switch (item->type) {
    case CPWItem::RtText: {
        auto* value = new QTableWidgetItem(item->text);
        value->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        table->setItem(row, 1, value);
        return;
    }
    case CPWItem::RtColor:
    case CPWItem::RtFont: {
        item->button = new QPushButton(QStringLiteral("..."));
        if (item->type == CPWItem::RtColor) {
            item->button->resize(15, 15);
        }
        connect(item->button, &QPushButton::clicked, item, &CPWItem::OnItemButton);
        connect(item, &CPWItem::itemButtonClicked, this, &CPropertiesWidget::OnItemsActions);
        table->setCellWidget(row, 1, item->button);
        return;
    }
    case CPWItem::RtAlignment:
    case CPWItem::RtChoice:
    case CPWItem::RtEditChoice: {
        item->combo = new AweasomeComboBox(true, kClassName, settings);
        AweasomeComboBox* combo = item->combo;
        if (item->type == CPWItem::RtAlignment) {
            // This order must match alignmentToEntry() and entryToAlignment(), which work by
            // position.
            for (const char* entry : {"Left", "Center", "Right"}) {
                combo->addItem(StaticTranslate::t(QString::fromLatin1(entry)));
            }
        } else {
            combo->addItems(item->values);
        }
        if (settings && settings->style) {
            settings->style->setWidgetStyle(combo, DLG_EDITOR, WT_COMBO);
        }
        combo->updateStyle();
        if (item->type == CPWItem::RtAlignment) {
            combo->setCurrentIndex(alignmentToEntry(item->alignment));
        } else {
            // An index outside the values falls back to the first entry: with three values, both
            // -1 and 3 select entry 0.
            combo->setCurrentIndex(item->index >= 0 && item->index < item->values.size() ? item->index : 0);
            if (item->type == CPWItem::RtEditChoice) {
                combo->setEditable(true);
                // Set last, because an editable combo starts with the current entry's text, while
                // the row's text need not be in the list.
                combo->setEditText(item->text);
            }
        }
        // Connected after the starting value is set, so that setting it does not reach
        // OnItemsActions() as an edit.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), item, &CPWItem::OnItemCombo);
        connect(item, &CPWItem::itemButtonClicked, this, &CPropertiesWidget::OnItemsActions);
        table->setCellWidget(row, 1, combo);
        item->initComboBox(item->type == CPWItem::RtAlignment ? 5 : 6);
        return;
    }
    default:
        return;
    }
}

void CPropertiesWidget::editColor(CPWItem* item) {
    auto* dialog = new CColorDialog(settings, true, nullptr);
    dialog->slotSetColor(item->color);
    dialog->slotUpdate();
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->exec();
    if (dialog->fit != 255) {
        item->color = dialog->color;
    }
    dialog->hide();
    delete dialog;
}

void CPropertiesWidget::editFont(CPWItem* item) {
    // The dialog is given the widget three levels up as its owner, or none if the chain of parents
    // is shorter.
    QWidget* owner = parentWidget() && parentWidget()->parentWidget() ? parentWidget()->parentWidget()->parentWidget()
                                                                      : nullptr;
    auto* dialog = new CTextDlgWin(dataFile, settings, owner);
    CTextDlg* content = dialog->getContent();
    content->SetFont(item->font);
    content->SetText(item->text.isEmpty() ? StaticTranslate::t(QStringLiteral("Text")) : item->text);
    dialog->exec();
    // Only a result of 0 changes the row, and then only its font: the text is handed in but not
    // read back.
    if (content->result == 0) {
        item->font = content->GetFont();
    }
    delete dialog;
}

void CPropertiesWidget::OnItemsActions(CPWItem* row) {
    if (items.contains(row)) {
        switch (row->type) {
        case CPWItem::RtColor:
            editColor(row);
            break;
        case CPWItem::RtFont:
            editFont(row);
            break;
        case CPWItem::RtAlignment:
            row->alignment = row->combo ? entryToAlignment(row->combo->currentIndex()) : Qt::AlignLeft;
            break;
        case CPWItem::RtChoice:
            // A combo with nothing chosen reports -1, which is stored as 0.
            row->index = row->combo ? qMax(0, row->combo->currentIndex()) : 0;
            break;
        case CPWItem::RtEditChoice:
            if (row->combo) {
                row->text = row->combo->currentText();
            }
            break;
        default:
            break;
        }
    }
    OnItemsChanged(nullptr);
}

// Ignores its argument and rereads every text row, so OnItemsActions() can pass nullptr.
void CPropertiesWidget::OnItemsChanged(QTableWidgetItem*) {
    for (int i = 0; i < items.size(); ++i) {
        CPWItem* item = items.at(i);
        if (item->type == CPWItem::RtText && table->item(i, 1)) {
            item->text = table->item(i, 1)->text();
        }
    }
    emit dataChanged();
}

void CPropertiesWidget::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int h = height();
    table->move(3, 2);
    table->resize(w - 5, h - 4);
    // The columns add up to 15 less than the table, leaving room for the vertical scroll bar that
    // is always shown: a widget width of 300 gives a table of 295 and columns of 115 and 165.
    table->setColumnWidth(0, int(0.4 * w - 5));
    table->setColumnWidth(1, int(0.6 * w - 15));
}

void CPropertiesWidget::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass must draw PE_Widget itself for a style sheet background to appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
