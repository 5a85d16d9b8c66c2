// The Statistic Manager's edits: selecting tiles, the value controls, the
// settings list, and storing or dropping the working copy.
#include "statistics/CStatsDlg.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "statistics/CScriptDlgWin.h"
#include "statistics/CSDLContainer.h"
#include "statistics/CSDLContainerWidget.h"
#include "statistics/CSDLItem.h"
#include "statistics/CStats.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/CInfoDlg.h"
#include "widgets/CInfoDlgWin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include "settings/ProgramText.h"

namespace {

// The item data role under which the field lists keep their field ids; 256 is Qt::UserRole.
constexpr int kEditRole = 256;

// Copies a tile's properties into a plain item for slotPress. The selection flag is left out. A
// property added to the tiles must be copied here too, or it is lost at the next edit.
itemStats itemOf(const CSDLItem* tile) {
    itemStats item;
    item.name = tile->text;
    item.kind = tile->kind;
    item.diagram = tile->diagram;
    item.colorIndex = tile->colorIndex;
    item.groupField = tile->groupField;
    item.width = tile->width;
    item.valueField = tile->valueField;
    item.quantityField = tile->quantityField;
    item.outputFormat = tile->outputFormat;
    item.script = tile->script;
    item.styleIndex = tile->styleIndex;
    item.sortIndex = tile->sortIndex;
    return item;
}

// Returns the first entry whose stored id equals data, or -1. The visible text is not compared.
int indexOfData(const QComboBox* combo, const QString& data) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i, kEditRole).toString() == data) {
            return i;
        }
    }
    return -1;
}

} // namespace

// The pointer is only compared with the tiles in the lists, not dereferenced, so null or an
// unknown pointer just clears the selection. The tiles are deselected first, which leaves one
// selected tile at most.
void CStatsDlg::OnItemSelected(void* item) {
    for (CSDLContainer* list : qAsConst(lists)) {
        for (CSDLItem* tile : qAsConst(list->getWidget()->items)) {
            if (tile && tile->selected) {
                tile->selected = false;
                tile->update();
            }
        }
    }
    currentItem = nullptr;
    for (CSDLContainer* list : qAsConst(lists)) {
        for (CSDLItem* tile : qAsConst(list->getWidget()->items)) {
            if (tile && tile == item) {
                currentItem = tile;
            }
        }
    }
    if (currentItem) {
        currentItem->selected = true;
        currentItem->update();
    }
    updateFields();
}

// The order of the entries gives styleIndex its meaning: 0 is flat, 1 is 3D, and what follows
// depends on the kind; a bar chart has just these two. The list must be disconnected meanwhile, as
// refilling it changes the current index, which slotChangedStyle would store in the tile.
void CStatsDlg::fillStyleList(int kind, int diagram) {
    styleList->clear();
    styleList->addItems({QStringLiteral("2D"), QStringLiteral("3D")});
    if (diagram == 0 && (kind < CStats::PieChart || kind > CStats::BarChart)) {
        styleList->addItems({QStringLiteral("2D-lines"), QStringLiteral("3D-lines")});
    } else if (kind == CStats::PieChart) {
        styleList->addItem(QStringLiteral("Toroid"));
    } else if (kind == CStats::LineChart) {
        styleList->addItem(QStringLiteral("2D Filled"));
    }
}

// Formula and Script read currentItem without a check, so a tile must be selected before this is
// called; updateFields does so only in that case.
void CStatsDlg::showForKind(int kind) {
    const bool figure = kind >= CStats::ItemsInDb && kind <= CStats::SumValuation;
    const bool pie = kind == CStats::PieChart;
    const bool chart = kind == CStats::LineChart || kind == CStats::BarChart;
    const bool production = kind == CStats::Summation || kind == CStats::Average;
    const bool script = kind == CStats::Formula || kind == CStats::Script;
    colorList->setVisible(!pie);
    groupList->setVisible(pie || chart);
    quantityList->setVisible(pie || chart || production);
    sortList->setVisible(chart);
    valueList->setVisible(production);
    formatList->setVisible(production || script);
    scriptLine->setVisible(script);
    scriptEditButton->setVisible(script);
    Q_UNUSED(figure)
    if (script) {
        scriptLine->setText(currentItem->script);
    }
}

// Loads the controls from the selected tile or, without one, disables name and width and hides the
// rest. The lists are disconnected meanwhile because their slots write into currentItem and
// recompute the pane through slotPress.
void CStatsDlg::updateFields() {
    connectFieldLists(false);
    if (!currentItem) {
        nameEdit->setDisabled(true);
        widthBox->setDisabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{styleList, colorList, groupList, valueList, quantityList,
                                                         formatList, sortList, scriptLine, scriptEditButton}) {
            w->hide();
        }
    } else {
        CSDLItem* tile = currentItem;
        styleList->show();
        connectStyleList(false);
        fillStyleList(tile->kind, tile->diagram);
        styleList->setCurrentIndex(tile->styleIndex);
        sortList->setCurrentIndex(tile->sortIndex);
        connectStyleList(true);
        if (tile->kind == CStats::PieChart) {
            colorList->hide();
            // A pie has no colour list, so the group and quantity lists move up, to 162 and 208
            // instead of 208 and 300.
            groupList->move(400, 162);
            quantityList->move(400, 208);
        } else {
            groupList->move(400, 208);
            colorList->show();
            colorList->setCurrentIndex(tile->colorIndex);
            quantityList->move(400, 300);
        }
        nameEdit->setEnabled(true);
        widthBox->setEnabled(true);
        widthBox->setValue(tile->width);
        widthBox->show();
        // The first entry stands in when the tile's group field is not in the list.
        groupList->setCurrentIndex(0);
        const int group = indexOfData(groupList, tile->groupField);
        if (group >= 0) {
            groupList->setCurrentIndex(group);
        }
        const int value = indexOfData(valueList, tile->valueField);
        if (value >= 0) {
            valueList->setCurrentIndex(value);
        }
        const int quantity = indexOfData(quantityList, tile->quantityField);
        if (quantity >= 0) {
            quantityList->setCurrentIndex(quantity);
        }
        // The format is the list index itself, the number formatValue switches on.
        formatList->setCurrentIndex(tile->outputFormat);
        nameEdit->setText(tile->text);
        showForKind(tile->kind);
    }
    update();
    connectFieldLists(true);
}

// The value slots end here. While the dialog is open the tiles hold the edited state, and the
// items of the current setting are rebuilt from the FieldOrder list in its order. A selected tile
// in another list can be edited too, but that does not reach the setting.
void CStatsDlg::slotPress() {
    if (stats->currentSetting < 0 || stats->currentSetting >= stats->settings.size()) {
        return;
    }
    QList<itemStats>& items = stats->settings[stats->currentSetting].items;
    items.clear();
    for (const CSDLItem* tile : qAsConst(lists.at(FieldOrder)->getWidget()->items)) {
        if (tile) {
            items << itemOf(tile);
        }
    }
    stats->clear();
    stats->updateStat();
    stats->repaint();
}

void CStatsDlg::slotEnterTxt(QString text) {
    if (!currentItem) {
        return;
    }
    currentItem->text = text;
    currentItem->update();
    slotPress();
}

// The width is added on both sides of the column: 10 makes a single value or a pie 20 pixels
// wider.
void CStatsDlg::slotSetSpinBox(int value) {
    if (currentItem) {
        currentItem->width = value;
        slotPress();
    }
}

void CStatsDlg::OnCurrentIndex1Changed(int index) {
    if (currentItem) {
        currentItem->colorIndex = index;
        slotPress();
    }
}

void CStatsDlg::slotChangedStyle(int index) {
    if (currentItem) {
        currentItem->styleIndex = index;
        slotPress();
    }
}

// The field's id is stored, not its position. An index of -1 gives an empty id, for which
// calcCache picks the first field that can be grouped.
void CStatsDlg::slotOnComboSet1(int index) {
    if (currentItem) {
        currentItem->groupField = groupList->itemData(index, kEditRole).toString();
        slotPress();
    }
}

void CStatsDlg::slotOnComboSet2(int index) {
    if (currentItem) {
        currentItem->valueField = valueList->itemData(index, kEditRole).toString();
        slotPress();
    }
}

// With an empty quantity field each record counts as 1 in the sums and diagrams.
void CStatsDlg::slotOnComboSet3(int index) {
    if (currentItem) {
        currentItem->quantityField = quantityList->itemData(index, kEditRole).toString();
        slotPress();
    }
}

void CStatsDlg::slotOnComboSet4(int index) {
    if (currentItem) {
        currentItem->outputFormat = index;
        slotPress();
    }
}

// diagramValue orders the groups of line and bar charts by this number.
void CStatsDlg::slotOnSort(int index) {
    if (currentItem) {
        currentItem->sortIndex = index;
        slotPress();
    }
}

void CStatsDlg::slotOnScriptEdit() {
    if (!currentItem) {
        return;
    }
    // The editor runs its own event loop, in which the tile may be destroyed; the QPointer then
    // reads null and the script line is left alone.
    QPointer<CSDLItem> tile = currentItem;
    auto* editor = new CScriptDlgWin(database, settings, currentItem, this);
    editor->exec();
    delete editor;
    if (tile) {
        scriptLine->setText(tile->script);
    }
    slotPress();
}

void CStatsDlg::slotAddSetting() {
    const double s = settings && settings->uiScale > 0 ? settings->uiScale : 1.0;
    // The prompt may be destroyed while it runs. Its content and the edit line would go with it,
    // so the QPointer is tested before either is read.
    QPointer<CInfoDlgWin> prompt = new CInfoDlgWin(settings, this, 0, 400);
    CInfoDlg* c = prompt->getContent();
    c->textLabel->setText(t("Enter new setting name"));
    c->textLabel->move(c->textLabel->x(), int(50 * s));
    c->textLabel->resize(int(380 * s), int(40 * s));
    auto* edit = new QLineEdit(c);
    edit->setObjectName(QStringLiteral("settingName"));
    edit->move(int(10 * s), int(90 * s));
    edit->resize(int(380 * s), int(22 * s));
    if (settings && settings->style) {
        settings->style->setWidgetStyle(edit, DLG_TOOL, WT_EDIT);
    }
    // The style sheet names a fixed 12 pixel font; at a scale of 1.5 it becomes 18px.
    QString sheet = edit->styleSheet();
    sheet.replace(QStringLiteral("font-size: 12px;"),
                  QStringLiteral("font-size: ") + QString::number(12 * s, 'g', 6) + QStringLiteral("px;"));
    edit->setStyleSheet(sheet);
    prompt->exec();
    if (!prompt) {
        return;
    }
    // Result and name are read before the delete, which also destroys the edit line. A result of 0
    // means the prompt was confirmed.
    const int result = c->result;
    const QString name = edit->text();
    delete prompt;
    if (result != 0) {
        return;
    }
    if (name.isEmpty()) {
        CInfoDlgWin::showInfoMessageBox(t("New setting"), t("Wrong name!"), settings, this);
        return;
    }
    // The setting is stored before its row becomes current, as slotSelectSetting limits the row to
    // the settings that exist.
    settingsList->addItem(name);
    stats->addNewSetting(name, stats->settings.size());
    settingsList->setCurrentRow(settingsList->count() - 1);
}

void CStatsDlg::slotDelSetting() {
    if (CInfoDlgWin::showAskMessageBox(t("Question"), t("Do you want to delete selected Setting?"), settings, this,
                                       nullptr, false) != 0) {
        return;
    }
    const int row = settingsList->currentRow();
    if (row >= 0 && row < stats->settings.size()) {
        stats->settings.removeAt(row);
    }
    // takeItem hands over the item, so it is deleted here; for row -1 it returns null and nothing
    // happens.
    delete settingsList->takeItem(row);
}

// Switches the pane to another setting and rebuilds the tiles. The delete button is disabled on
// row 0, which keeps the first setting. With no settings it stops early, since the clamp below
// needs at least one.
void CStatsDlg::slotSelectSetting(int row) {
    if (currentItem) {
        currentItem->selected = false;
    }
    deleteButton->setDisabled(row == 0);
    if (stats->settings.isEmpty()) {
        return;
    }
    stats->currentSetting = std::clamp(row, 0, int(stats->settings.size()) - 1);
    // currentItem points at one of the tiles destroyed next, so it is reset first; updateFields
    // then finds no selection and hides the value controls.
    currentItem = nullptr;
    CSDLContainerWidget* body = lists.at(FieldOrder)->getWidget();
    qDeleteAll(body->items);
    body->items.clear();
    loadField();
    initStyle();
    stats->cache.clear();
    updateFields();
    stats->updateStat();
    stats->repaint();
}

// Without a frame around it the dialog is its own window, and nothing is closed.
void CStatsDlg::closeFrame() {
    QWidget* frame = window();
    if (frame != this) {
        frame->close();
    }
}

void CStatsDlg::OnOk() {
    stats->saveItemsDiagram();
    // The database counts as modified after Ok, even if no setting was changed.
    database->localData.modified = true;
    closeFrame();
}

void CStatsDlg::OnExit() {
    // The stored settings are loaded back before the update, so the pane shows them again instead
    // of the edits.
    stats->loadItemsDiagram();
    stats->updateStat();
    closeFrame();
}
