/*
 * Keeps three records of a check mark in step: the item's check-state data, its checked flag and,
 * when one is attached, the row widget. skipSetCheckState acts as a gate that setCheckState obeys
 * and setChecked opens for its own duration. In CTreeWidget an Up or Down key goes to the base
 * class first, then a timer turns the pause that follows into an itemClicked signal, so slots for
 * mouse clicks serve the keyboard too.
 */
#include "widgets/AweasomeTreeWidget.h"

#include "widgets/AweasomeListWidgetItemCheckbox.h"
#include "widgets/ScrollArea.h"

#include <QKeyEvent>
#include <QTimer>

namespace {
const QString kTreeItemMarker = QStringLiteral("CheckboxListWidgetItem");
}

CheckboxTreeWidgetItem::CheckboxTreeWidgetItem(int type) : QTreeWidgetItem(type) {
    reset();
}
CheckboxTreeWidgetItem::CheckboxTreeWidgetItem(const QStringList& strings, int type) : QTreeWidgetItem(strings, type) {
    reset();
}
CheckboxTreeWidgetItem::CheckboxTreeWidgetItem(QTreeWidget* view, int type) : QTreeWidgetItem(view, type) {
    reset();
}
CheckboxTreeWidgetItem::CheckboxTreeWidgetItem(QTreeWidget* view, const QStringList& strings, int type)
    : QTreeWidgetItem(view, strings, type) {
    reset();
}
CheckboxTreeWidgetItem::CheckboxTreeWidgetItem(QTreeWidget* view, QTreeWidgetItem* after, int type)
    : QTreeWidgetItem(view, after, type) {
    reset();
}
CheckboxTreeWidgetItem::CheckboxTreeWidgetItem(QTreeWidgetItem* parent, int type) : QTreeWidgetItem(parent, type) {
    reset();
}
CheckboxTreeWidgetItem::CheckboxTreeWidgetItem(QTreeWidgetItem* parent, const QStringList& strings, int type)
    : QTreeWidgetItem(parent, strings, type) {
    reset();
}
CheckboxTreeWidgetItem::CheckboxTreeWidgetItem(QTreeWidgetItem* parent, QTreeWidgetItem* after, int type)
    : QTreeWidgetItem(parent, after, type) {
    reset();
}
// The base copies the column data; reset then leaves the copy without a row widget and with its
// gate closed.
CheckboxTreeWidgetItem::CheckboxTreeWidgetItem(const CheckboxTreeWidgetItem& other) : QTreeWidgetItem(other) {
    reset();
}

CheckboxTreeWidgetItem::~CheckboxTreeWidgetItem() = default;

// Shared by all the constructors; since it sets the marker, isInited is true as soon as an item
// exists.
void CheckboxTreeWidgetItem::reset() {
    skipSetCheckState = true;
    classMarker = kTreeItemMarker;
    checked = false;
    wgt = nullptr;
}

void CheckboxTreeWidgetItem::init() {
    classMarker = kTreeItemMarker;
}

bool CheckboxTreeWidgetItem::isInited() const {
    return classMarker == kTreeItemMarker;
}

void CheckboxTreeWidgetItem::setChecked(bool on) {
    skipSetCheckState = false;
    setData(0, Qt::CheckStateRole, on ? Qt::Checked : Qt::Unchecked);
    // Written before the row widget is told, so a slot run by its signal already reads the new
    // value from getChecked.
    checked = on;
    if (wgt) {
        wgt->setChecked(on, true);
    }
    skipSetCheckState = true;
}

// Hides the non-virtual QTreeWidgetItem::setCheckState, so a call through a plain QTreeWidgetItem
// pointer does not pass the gate.
void CheckboxTreeWidgetItem::setCheckState(int column, Qt::CheckState state) {
    setCheckState(column, state, true);
}

void CheckboxTreeWidgetItem::setCheckState(int column, Qt::CheckState state, bool emitSignal) {
    if (skipSetCheckState) {
        return;
    }
    setData(column, Qt::CheckStateRole, state);
    // Qt::PartiallyChecked counts as checked; the flag is one per item, whichever column was
    // written.
    checked = state != Qt::Unchecked;
    if (wgt) {
        wgt->setChecked(checked, emitSignal);
    }
}

AweasomeTreeWidget::AweasomeTreeWidget(CAppSettings* settings, QString parentClassName, QWidget* parent)
    : QTreeWidget(parent), settings(settings) {
    ScrollArea::setScrollBarStylesheet(static_cast<QAbstractItemView*>(this), settings, parentClassName);
}

AweasomeTreeWidget::~AweasomeTreeWidget() = default;

void AweasomeTreeWidget::itemClickedSlot(QTreeWidgetItem* item, int) {
    // Tree items are not QObjects; a dynamic_cast tells the check-box ones.
    if (auto* box = dynamic_cast<CheckboxTreeWidgetItem*>(item)) {
        box->setChecked(!box->getChecked());
    }
}

CTreeWidget::CTreeWidget(CAppSettings* settings, QString parentClassName, QWidget* parent)
    : AweasomeTreeWidget(settings, std::move(parentClassName), parent), clickTimer(new QTimer(this)) {
    clickTimer->setSingleShot(true);
    connect(clickTimer, &QTimer::timeout, this, &CTreeWidget::emitItemClicked);
}

void CTreeWidget::mousePressEvent(QMouseEvent* event) {
    AweasomeTreeWidget::mousePressEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void CTreeWidget::keyPressEvent(QKeyEvent* event) {
    AweasomeTreeWidget::keyPressEvent(event);
    setFocus(Qt::OtherFocusReason);
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        // Each key starts the wait again: presses at 0, 100 and 250 ms give one click, at about
        // 450 ms.
        clickTimer->stop();
        clickTimer->start(200);
    }
}

void CTreeWidget::emitItemClicked() {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // The selection may be empty by the time the wait ends; then nothing is reported.
    if (!selected.isEmpty()) {
        emit itemClicked(selected.last(), 0);
    }
}
