/*
 * Passes mouse and key input to the base table and then signals the outcome, so that listeners see
 * the selection as it stands after the event. Left and Right are the exception: they move the
 * scroll bar and never reach the base. Sorting runs through the cells' operator<, which reads a
 * typed sort value and falls back to the display text where there is none.
 */
#include "views/CDataGrid.h"

#include "views/CCustomHeaderView.h"
#include "views/GridRoles.h"

#include <QDate>
#include <QDebug>
#include <QKeyEvent>
#include <QScrollBar>

#include <cmath>

CDataGrid::CDataGrid(CAppSettings* settings, QString name, QWidget* parent)
    : AweasomeTableWidget(settings, std::move(name), parent) {
    header = new CCustomHeaderView(Qt::Horizontal, this);
    setHorizontalHeader(header);
}

int CDataGrid::selectedItemsCount() const {
    return selectedItems().size();
}

QTableWidgetItem* CDataGrid::firstSelectedItem() const {
    const QList<QTableWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

QTableWidgetItem* CDataGrid::lastSelectedItem() const {
    const QList<QTableWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : items.last();
}

// Selection changes caused by the base call arrive between the two signals, so a listener can hold
// back its work until the end signal.
void CDataGrid::selectAll() {
    emit signalSelectAllStart();
    AweasomeTableWidget::selectAll();
    emit signalSelectAllEnd();
}

void CDataGrid::mousePressEvent(QMouseEvent* event) {
    qDebug() << "CDataGrid mousePressEvent";
    AweasomeTableWidget::mousePressEvent(event);
    emit mousePressEventSignal(event);
    setFocus(Qt::OtherFocusReason);
}

void CDataGrid::keyPressEvent(QKeyEvent* event) {
    qDebug() << "CDataGrid keyPressEvent  ";
    QScrollBar* bar = horizontalScrollBar();
    // The scroll bar keeps its value within its own range, so pressing on at either end does
    // nothing. The current cell and the selection stay as they are.
    if (event->key() == Qt::Key_Left) {
        bar->setValue(bar->value() - 1);
    } else if (event->key() == Qt::Key_Right) {
        bar->setValue(bar->value() + 1);
    } else {
        // Up and Down report the row they reach, once a row was chosen: the
        // table's own first selection by a key is no choice of the user's.
        const bool hadSelection = selectedItemsCount() > 0;
        AweasomeTableWidget::keyPressEvent(event);
        // The selection is read again after the base has moved it. With a row of three cells
        // selected, Up reports the first of them and Down the last.
        if (hadSelection && event->key() == Qt::Key_Up && firstSelectedItem()) {
            emit itemClicked(firstSelectedItem());
        } else if (hadSelection && event->key() == Qt::Key_Down && lastSelectedItem()) {
            emit itemClicked(lastSelectedItem());
        }
    }
    setFocus(Qt::OtherFocusReason);
}

MyTableWidgetItem::MyTableWidgetItem(CDataFile* file, int type) : QTableWidgetItem(type), CTableItemBase(file) {}

MyTableWidgetItem::MyTableWidgetItem(CDataFile* file, const QString& text, int type)
    : QTableWidgetItem(text, type), CTableItemBase(file) {}

MyTableWidgetItem::MyTableWidgetItem(CDataFile* file, const QIcon& icon, const QString& text, int type)
    : QTableWidgetItem(icon, text, type), CTableItemBase(file) {}

// QTableWidgetItem's copy constructor takes over the data and flags, but not the item type or the
// table it belongs to.
MyTableWidgetItem::MyTableWidgetItem(CDataFile* file, const QTableWidgetItem& other)
    : QTableWidgetItem(other), CTableItemBase(file) {}

MyTableWidgetItem::~MyTableWidgetItem() = default;

// QTableWidgetItem::setText is not virtual: a call through a QTableWidgetItem pointer changes the
// display text alone. Call it on this class to keep both texts in step.
void MyTableWidgetItem::setText(QString text) {
    setData(Qt::DisplayRole, text);
    CTableItemBase::setText(text);
}

bool MyTableWidgetItem::operator<(const QTableWidgetItem& other) const {
    const QVariant mine = data(g_nItemStrValueDataRole);
    const QVariant theirs = other.data(g_nItemStrValueDataRole);
    const QString myText = data(Qt::DisplayRole).toString();
    const QString theirText = other.data(Qt::DisplayRole).toString();
    if (mine.isNull()) {
        return myText < theirText;
    }
    // The type of this cell's value picks the comparison, and the other cell's value is converted
    // to that type.
    switch (mine.type()) {
    case QVariant::String:
        return mine.toString() < theirs.toString();
    case QVariant::Double: {
        // Not-a-number sorts after every number, as in the main grid.
        const double a = mine.toDouble();
        const double b = theirs.toDouble();
        if (std::isnan(a) || std::isnan(b)) {
            // With 3 against not-a-number this gives true, the other way round false. Two
            // not-a-numbers give false both ways and so count as equal, which keeps the order
            // consistent for sorting.
            return !std::isnan(a) && std::isnan(b);
        }
        return a < b;
    }
    case QVariant::Int:
        return mine.toInt() < theirs.toInt();
    case QVariant::Date:
        return mine.toDate() < theirs.toDate();
    case QVariant::StringList: {
        const QStringList list = mine.toStringList();
        return (list.isEmpty() ? QString() : list.first()) < theirs.toString();
    }
    // Other types are ordered as text, so "10" comes before "9".
    default:
        return myText < theirText;
    }
}
