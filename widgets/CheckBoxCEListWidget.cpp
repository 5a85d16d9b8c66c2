/*
 * Keeps each list item and the row widget laid over it in step. addItem builds the row widget and
 * hands it to the item; later state changes go through CheckboxListWidgetItem::setCheckState,
 * which passes them on to the widget. That call does nothing while the item's skip flag is set, so
 * the code here clears the flag just before it and sets it again straight after. A change
 * signalled by a row widget is relayed as valuesCustomChanged.
 */
#include "widgets/CheckBoxCEListWidget.h"

#include "widgets/AweasomeListWidgetItemCheckbox.h"
#include "widgets/CheckboxListWidgetItem.h"
#include "widgets/ScrollArea.h"

CheckBoxCEListWidget::CheckBoxCEListWidget(CAppSettings* settings, bool* massEditFlag, QString parentClassName,
                                           QWidget* parent, QWidget* owner)
    : CEListWidget(settings, parentClassName, massEditFlag, parent, owner),
      settings(settings),
      parentClassName(parentClassName) {
    init();
}

CheckBoxCEListWidget::CheckBoxCEListWidget(CAppSettings* settings, QWidget* parent, QString parentClassName)
    : CEListWidget(settings, parentClassName, parent), settings(settings), parentClassName(parentClassName) {
    init();
}

void CheckBoxCEListWidget::init() {
    connect(this, &QListWidget::itemClicked, this, &CheckBoxCEListWidget::theItemClickedWrapper);
    setProperty("CheckBoxCEListWidget_", true);
    // The rule is only built here and takes effect once addDefaultStylesheet is called. Its
    // selector matches the property set above, so the two names must change together.
    defaultStyleSheet = parentClassName
                        + QStringLiteral(" CheckBoxCEListWidget[CheckBoxCEListWidget_=true]::item:hover { background: ")
                        + ScrollArea::getScrollBackgroundStr(settings) + QStringLiteral("; } ");
    setMouseTracking(true);
}

void CheckBoxCEListWidget::addItem(CheckboxListWidgetItem* item, bool clearItemText) {
    // Read before setWgt and before the display role is cleared, as either step would change where
    // the text comes from.
    const QString text = item->getWgt() ? item->getWgt()->getText() : item->QListWidgetItem::text();
    QListWidget::addItem(item);
    auto* row = new AweasomeListWidgetItemCheckbox(settings, this);
    row->setText(text);
    setItemWidget(item, row);
    item->setWgt(row);
    // Shows the state the item already holds; it runs before the connect below, so filling the
    // list is not relayed as a change.
    row->setChecked(item->getChecked(), false);
    if (clearItemText) {
        item->setData(Qt::DisplayRole, QVariant());
    }
    item->setData(Qt::CheckStateRole, QVariant());
    connect(row, &AweasomeListWidgetItemCheckbox::valueCustomChanged, this, &CheckBoxCEListWidget::valuesCustomChanged);
}

CheckboxListWidgetItem* CheckBoxCEListWidget::item(int row) const {
    // The cast holds only while rows enter through addItem; a row out of range gives null.
    return static_cast<CheckboxListWidgetItem*>(QListWidget::item(row));
}

void CheckBoxCEListWidget::setCheckedAll(bool checked, bool emitSignal) {
    for (int row = 0; row < count(); ++row) {
        CheckboxListWidgetItem* rowItem = item(row);
        rowItem->setSkipSetCheckState(false);
        // With false the rows are asked to stay quiet, and listeners get a single signal after the
        // loop.
        rowItem->setCheckState(checked ? Qt::Checked : Qt::Unchecked, false);
        rowItem->setSkipSetCheckState(true);
    }
    if (emitSignal) {
        emit valuesCustomChanged();
    }
}

void CheckBoxCEListWidget::addStyleSheet(QString text) {
    addStylesheet(text);
}

void CheckBoxCEListWidget::theItemClickedWrapper(QListWidgetItem* clicked) {
    theItemClicked(static_cast<CheckboxListWidgetItem*>(clicked));
}

void CheckBoxCEListWidget::theItemClicked(CheckboxListWidgetItem* clicked) {
    if (!clicked) {
        return;
    }
    // Disabled while connected slots run, so a second click is not taken.
    const bool wasEnabled = isEnabled();
    // A list that was already disabled stays so, because only a state changed here is restored.
    if (wasEnabled) {
        setEnabled(false);
    }
    clicked->setSkipSetCheckState(false);
    clicked->setCheckState(clicked->getChecked() ? Qt::Unchecked : Qt::Checked, true);
    clicked->setSkipSetCheckState(true);
    if (wasEnabled) {
        setEnabled(true);
    }
    // Disabling a widget takes the keyboard focus from it, so it is given back.
    setFocus();
}

void CheckBoxCEListWidget::leaveEvent(QEvent* event) {
    CEListWidget::leaveEvent(event);
    repaint();
}
