/*
 * Lays out action rows as child widgets in columns and handles their presses itself. addAction()
 * adopts a row and wires its press to the action, whose triggeredSignal leads to
 * processActionTriggered(), which closes the menu and updates the check marks. Showing with layout
 * runs preShow(), which derives rows and columns from the free screen height, then placeItems(),
 * which measures widths and moves the rows. Splitting, measuring and placing all go through
 * columnsOf(), so they agree only when given the same row count. The settings setters store a
 * value for later rows and push it to those already listed.
 */
#include "widgets/AweasomePopupMenuColumnar.h"

#include "settings/ColorText.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeDoubleButtonVertical.h"
#include "widgets/AweasomeMenuActionWidget.h"

#include <QDebug>
#include <QRandomGenerator>
#include <cmath>

AweasomePopupMenuColumnar::AweasomePopupMenuColumnar(QWidget* parent) : AweasomePopupMenuAbstract(parent) {}

AweasomePopupMenuColumnar::~AweasomePopupMenuColumnar() = default;

// ---- adding ---------------------------------------------------------------

void AweasomePopupMenuColumnar::addAction(AweasomeAction* action) {
    if (!action) {
        return;
    }
    actionsList.append(action);
    if (AweasomeMenuActionWidget* row = action->getWidget()) {
        // setParent() hides a widget, so the row must be made visible again afterwards.
        row->setParent(this);
        row->setVisible(true);
        const bool separator = action->getIsSeparator();
        const int h = separator ? 1 : itemHeight;
        if (!separator) {
            row->setNeedEmitMousePress(true);
        }
        row->setMinimumHeight(h);
        row->setHeight(h);
        if (separator) {
            // With the minimum already at 1, this pins the separator to exactly 1 px, the height
            // the placement arithmetic assumes.
            row->setMaximumHeight(h);
            row->setDisableIcon(true);
            row->setBackgroundColor(menuItemBackgroundColorActive);
            row->setBackgroundColorActive(menuItemBackgroundColorActive);
        } else {
            row->setFont(fontItem);
            row->setDisableIcon(disableIcon);
            // A press on the row triggers the action; made once.
            disconnect(row, &AweasomeMenuActionWidget::signalMousePress, action, nullptr);
            // Qt cannot detect duplicate connections to a lambda, hence the disconnect before it:
            // adding the same action again would otherwise trigger it twice per press. With the
            // action as context object, the connection ends when the action is destroyed.
            connect(row, &AweasomeMenuActionWidget::signalMousePress, action, [action] { emit action->triggered(false); });
            row->setBackgroundColorActive(menuItemBackgroundColorActive);
        }
        if (action->QAction::isCheckable()) {
            // The glyph of a checkable row acts as its check mark and is hidden while the action
            // is unchecked.
            row->setHideIcon(!action->isChecked());
        }
    }
    if (!action->getIsSeparator()) {
        action->setNeedEmitTriggeredSignal(true);
        action->setIconScale(iconScale);
        action->setEnableIconScaleFix(iconScaleFix);
        connect(action, &AweasomeAction::triggeredSignal, this, &AweasomePopupMenuColumnar::processActionTriggered,
                Qt::UniqueConnection);
    }
}

AweasomeAction* AweasomePopupMenuColumnar::addAction(QString text) {
    // Parented to the menu, so it is deleted with the menu even if clear() is never called.
    auto* action = new AweasomeAction(std::move(text), fontItem, this);
    addAction(action);
    return action;
}

AweasomeAction* AweasomePopupMenuColumnar::addAction(double scale, fa::icon glyph, QString text) {
    // Created without parent, like every glyph row; clear() deletes it.
    auto* action = new AweasomeAction(scale, glyph, std::move(text), fontItem, nullptr);
    addAction(action);
    return action;
}

AweasomeAction* AweasomePopupMenuColumnar::addAction(fa::icon glyph, QString text) {
    return addAction(1.0, glyph, std::move(text));
}

AweasomeAction* AweasomePopupMenuColumnar::addAction(QIcon, QString text) {
    return addAction(std::move(text));
}

AweasomeAction* AweasomePopupMenuColumnar::addSeparator() {
    auto* action = new AweasomeAction(QString(), QFont(), this);
    action->setIsSeparator(true);
    addAction(action);
    return action;
}

QAction* AweasomePopupMenuColumnar::addMenu(QMenu*) {
    return new QAction(this);
}

QMenu* AweasomePopupMenuColumnar::addMenu(const QString&) {
    return new QMenu(this);
}

QMenu* AweasomePopupMenuColumnar::addMenu(const QIcon&, const QString&) {
    return new QMenu(this);
}

QAction* AweasomePopupMenuColumnar::addSection(const QString&) {
    return new QAction(this);
}

QAction* AweasomePopupMenuColumnar::addSection(const QIcon&, const QString&) {
    return new QAction(this);
}

// Cuts the link to processActionTriggered() before the base hides and deletes the actions, so
// nothing emitted on the way can close the menu or change check marks in a half-cleared list.
void AweasomePopupMenuColumnar::clear() {
    for (const QPointer<AweasomeAction>& action : qAsConst(actionsList)) {
        if (action) {
            disconnect(action, &AweasomeAction::triggeredSignal, this,
                       &AweasomePopupMenuColumnar::processActionTriggered);
        }
    }
    AweasomePopupMenuAbstract::clear();
}

// Once the list is emptied, clear() no longer reaches these actions: those parented to the menu
// live until it is destroyed, and parentless glyph actions must be deleted by whoever holds their
// pointer.
void AweasomePopupMenuColumnar::clearActions() {
    for (const QPointer<AweasomeAction>& action : qAsConst(actionsList)) {
        if (action) {
            action->hideWidget();
        }
    }
    actionsList.clear();
}

// ---- settings handed to the rows -------------------------------------------

void AweasomePopupMenuColumnar::setFontItem(QFont font) {
    AweasomePopupMenuAbstract::setFontItem(font);
    for (const QPointer<AweasomeAction>& action : qAsConst(actionsList)) {
        if (action && action->isInited() && !action->getIsSeparator()) {
            action->setFontItem(font);
        }
    }
}

void AweasomePopupMenuColumnar::setFontItemSize(int pointSize) {
    QFont font = fontItem;
    // A size of zero or less keeps the present size, but the font is still handed to the rows
    // again.
    if (pointSize > 0) {
        font.setPointSize(pointSize);
    }
    setFontItem(font);
}

// Resizes the rows only. Their positions follow at the next placeItems(), and maxMenuHeight keeps
// the rounding made with the earlier height.
void AweasomePopupMenuColumnar::setItemHeight(int height) {
    AweasomePopupMenuAbstract::setItemHeight(height);
    for (const QPointer<AweasomeAction>& action : qAsConst(actionsList)) {
        if (action && action->isInited() && !action->getIsSeparator() && action->getWidget()) {
            action->getWidget()->setMinimumHeight(height);
            action->getWidget()->setHeight(height);
        }
    }
}

void AweasomePopupMenuColumnar::setIconScale(double scale) {
    AweasomePopupMenuAbstract::setIconScale(scale);
    for (const QPointer<AweasomeAction>& action : qAsConst(actionsList)) {
        if (action && action->isInited() && !action->getIsSeparator()) {
            action->setIconScale(scale);
        }
    }
}

void AweasomePopupMenuColumnar::setDisableIcon(bool off) {
    AweasomePopupMenuAbstract::setDisableIcon(off);
    for (const QPointer<AweasomeAction>& action : qAsConst(actionsList)) {
        if (action && action->isInited()) {
            action->setDisableIcon(off);
        }
    }
}

void AweasomePopupMenuColumnar::setEnableIconScaleFix(bool on) {
    const bool changed = on != iconScaleFix;
    iconScaleFix = on;
    if (!changed) {
        return;
    }
    for (const QPointer<AweasomeAction>& action : qAsConst(actionsList)) {
        if (action && action->isInited() && !action->getIsSeparator()) {
            action->setEnableIconScaleFix(on);
        }
    }
}

void AweasomePopupMenuColumnar::setMenuItemBackgroundColorActive(QColor color) {
    menuItemBackgroundColorActive = color;
    for (const QPointer<AweasomeAction>& action : qAsConst(actionsList)) {
        if (!action || !action->isInited()) {
            continue;
        }
        action->setBackgroundColorActive(color);
        // A separator is a bare line, so the active colour is also its normal background.
        if (action->getIsSeparator()) {
            action->setBackgroundColor(color);
        }
        if (action->QAction::isCheckable()) {
            action->setHideIcon(!action->isChecked());
        }
    }
}

void AweasomePopupMenuColumnar::setBorderColor(QColor color) {
    AweasomePopupMenuAbstract::setBorderColor(color);
    // Each call appends another QMenu rule; the last one wins because later rules of equal weight
    // override earlier ones. The border drawn here has the same width that placeItems() leaves
    // free around the rows.
    addStylesheet(" QMenu { background-color: white; border: " + QString::number(borderWidth) + "px solid " +
                  colorRgbStr(color) + "; border-radius: 0px;}");
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void AweasomePopupMenuColumnar::setSettingsFrom(AweasomePopupMenuColumnar* other) {
    if (!other) {
        return;
    }
    setFontItem(other->getFontItem());
    // Rounded at this menu's item height, before that is copied.
    const int h = itemHeight > 0 ? itemHeight : 1;
    // With a limit of 410 in the other menu and a height of 40 here, 400 is stored. If the copied
    // item height is then 30, getOneColumnItemsNumber() gives 13 rows.
    maxMenuHeight = other->maxMenuHeight - other->maxMenuHeight % h;
    setIconScale(other->getIconScale());
    setItemHeight(other->getItemHeight());
}

void AweasomePopupMenuColumnar::setMaxMenuHeight(int height) {
    const int h = itemHeight > 0 ? itemHeight : 1;
    // A height of 410 with 40 px items is stored as 400; an item height of zero or less counts as
    // 1, which avoids a division by zero.
    maxMenuHeight = height - height % h;
}

void AweasomePopupMenuColumnar::setGlobalPos(const QPoint& pos) {
    globalPos = pos;
    globalPosSet = true;
}

// ---- layout ----------------------------------------------------------------

int AweasomePopupMenuColumnar::itemCount() const {
    int n = 0;
    for (const QPointer<AweasomeAction>& action : actionsList) {
        if (action && action->isInited() && !action->getIsSeparator()) {
            ++n;
        }
    }
    return n;
}

// Fills columns in list order, counting only items towards rows. With two rows, the list A,
// separator, B, C gives A, separator, B and then C. A separator that follows a column's last item
// opens the next column: A, B, separator, C gives A, B and then separator, C. Deleted or
// uninitialised actions are skipped, and actions beyond the last column are left out of the
// result.
QList<QList<AweasomeAction*>> AweasomePopupMenuColumnar::columnsOf(int columns, int rows) const {
    rows = safeRows(rows);
    QList<QList<AweasomeAction*>> result;
    int next = 0;
    for (int c = 0; c < columns; ++c) {
        QList<AweasomeAction*> column;
        int items = 0;
        while (next < actionsList.size() && items < rows) {
            AweasomeAction* action = actionsList.at(next++);
            if (!action || !action->isInited()) {
                continue;
            }
            column.append(action);
            if (!action->getIsSeparator()) {
                ++items;
            }
        }
        result.append(column);
    }
    return result;
}

int AweasomePopupMenuColumnar::detSpaceToEndOfScreen() {
    int anchorY = 0;
    if (globalPosSet) {
        anchorY = globalPos.y();
    } else if (QWidget* anchor = parentWidget()) {
        anchorY = anchor->mapToGlobal(QPoint(0, 0)).y();
    }
    // An anchor at y 300 on a screen 1080 px high leaves 760.
    const int space = screenSize.height() - anchorY - 20;
    qDebug() << "detSpaceToEndOfScreen  " << space;
    return space;
}

void AweasomePopupMenuColumnar::preShow() {
    // Qt sends a close event even to a hidden widget, so signalHide() goes out before every layout
    // pass.
    close();
    const int h = itemHeight > 0 ? itemHeight : 1;
    const int space = detSpaceToEndOfScreen();
    const int saved = maxMenuHeight;
    // For a space of 760 and 40 px items, 710 is rounded down to 680, which makes 17 rows. The
    // limit set with setMaxMenuHeight() plays no part here; it is put back at the end.
    maxMenuHeight = (space - 50) - ((space - 50) % h);
    // Even without room for a row, every column gets at least one.
    const int rows = safeRows(maxMenuHeight / h);
    const int n = actionsList.size();
    const int s = getSeparatorsCount();
    // Separators take no row: 20 actions with 2 separators in 17 rows need 2 columns. The cast to
    // double matters, as integer division would drop the remainder before ceil().
    int columns = qMax(1, int(std::ceil(double(n - s) / rows)));
    placeItems(columns, rows, false);
    int content = maxMenuHeight;
    if (n * h < maxMenuHeight || columns == 1) {
        columns = 1;
        // Each separator takes 1 px instead of a full row: 6 actions, one of them a separator, at
        // 40 px give 240 - 39 = 201.
        content = n * h - (h - 1) * s;
    }
    getColumnsWidth(columns, rows);
    columnWidthsValid = true;
    int sum = 0;
    for (int w : qAsConst(columnWidths)) {
        sum += w;
    }
    resize(sum + 2 * borderWidth, qMax(0, content) + 2 * borderWidth);
    // Shifts from the current position. When the menu has a parent, the base's show() afterwards
    // places it anew under the anchor.
    move(x() + xOffset, y());
    maxMenuHeight = saved;
}

void AweasomePopupMenuColumnar::placeItems(int columns, int rows, bool randomX) {
    // Widths must be known before placing, since each column starts where the widths of the
    // previous ones end.
    getColumnsWidth(columns, rows);
    columnWidthsValid = true;
    const int h = itemHeight;
    const QList<QList<AweasomeAction*>> layout = columnsOf(columns, rows);
    int x = borderWidth;
    for (int c = 0; c < layout.size(); ++c) {
        int separatorsAbove = 0;
        for (int k = 0; k < layout.at(c).size(); ++k) {
            AweasomeAction* action = layout.at(c).at(k);
            const int dx = randomX ? int(QRandomGenerator::global()->bounded(50)) : 0;
            // Every separator above pulls a row up by h - 1. At 40 px with a 1 px border, an item,
            // a separator and an item land at y 1, 41 and 42.
            action->moveWidget(x + dx, borderWidth + k * h - (h - 1) * separatorsAbove);
            if (action->getIsSeparator()) {
                ++separatorsAbove;
            }
        }
        setColumnWidth(c, 0, rows);
        x += c < columnWidths.size() ? columnWidths.at(c) : 0;
    }
}

// Refills columnWidths with one width per column, or a single 100 px entry when the list is empty.
// The glyph width is taken from the first action and applied to all columns. This form does not
// set columnWidthsValid; until a caller does, setColumnWidth() has no effect.
void AweasomePopupMenuColumnar::getColumnsWidth(int columns, int rows) {
    columnWidths.clear();
    if (actionsList.isEmpty()) {
        columnWidths.append(100);
        return;
    }
    int glyphWidth = 0;
    if (AweasomeAction* first = actionsList.first()) {
        glyphWidth = qMax(0, first->getIconSize().width());
    }
    for (const QList<AweasomeAction*>& column : columnsOf(columns, rows)) {
        int widest = 0;
        for (AweasomeAction* action : column) {
            if (!action->getIsSeparator()) {
                widest = qMax(widest, action->getTextPixelSize());
            }
        }
        // For a 20 px glyph and a widest text of 100 px, this gives 124, or 135 with icons
        // disabled and the default padding of 15.
        columnWidths.append(disableIcon ? leftPadding + widest + glyphWidth : int(glyphWidth * 1.2 + widest));
    }
    // Any shortfall against the minimum width goes to the last column: 120 and 100 under a minimum
    // of 300 become 120 and 180.
    if (lastColumnFix && !columnWidths.isEmpty()) {
        int sum = 0;
        for (int w : qAsConst(columnWidths)) {
            sum += w;
        }
        if (sum < minimumWidth()) {
            columnWidths.last() += minimumWidth() - sum;
        }
    }
}

void AweasomePopupMenuColumnar::setColumnWidth(int column, int, int rows) {
    if (!columnWidthsValid || column < 0 || column >= columnWidths.size()) {
        return;
    }
    // Asking for column + 1 columns is enough, because a column's content depends only on those
    // before it. The row count must be the one used for placing, or other rows would be widened.
    const QList<QList<AweasomeAction*>> layout = columnsOf(column + 1, rows);
    for (AweasomeAction* action : layout.value(column)) {
        if (AweasomeMenuActionWidget* row = action->getWidget()) {
            row->setWidth(columnWidths.at(column));
        }
    }
}

// The default limit of 400 at 40 px gives 10. The forms built on this use the stored limit, so
// their column count can differ from the one preShow() takes from the screen.
int AweasomePopupMenuColumnar::getOneColumnItemsNumber() const {
    return itemHeight > 0 ? maxMenuHeight / itemHeight : 0;
}

int AweasomePopupMenuColumnar::getColumnsCount(int rows) {
    // 11 items in 10 rows need 2 columns; an empty menu still reports 1.
    return qMax(1, int(std::ceil(double(itemCount()) / safeRows(rows))));
}

int AweasomePopupMenuColumnar::getColumnsCount() {
    return getColumnsCount(getOneColumnItemsNumber());
}

void AweasomePopupMenuColumnar::placeItems(bool randomX) {
    placeItems(getColumnsCount(), getOneColumnItemsNumber(), randomX);
}

void AweasomePopupMenuColumnar::getColumnsWidth() {
    getColumnsWidth(getColumnsCount(), getOneColumnItemsNumber());
}

void AweasomePopupMenuColumnar::getColumnsWidth(int columns) {
    getColumnsWidth(columns, getOneColumnItemsNumber());
}

void AweasomePopupMenuColumnar::setColumnWidth(int column, int ignored) {
    setColumnWidth(column, ignored, getOneColumnItemsNumber());
}

// Not a pure query: it overwrites the stored widths and marks them valid for setColumnWidth().
int AweasomePopupMenuColumnar::getSumColumnsWidth(int columns, int rows) {
    getColumnsWidth(columns, rows);
    columnWidthsValid = true;
    int sum = 0;
    for (int w : qAsConst(columnWidths)) {
        sum += w;
    }
    return sum;
}

int AweasomePopupMenuColumnar::getSeparatorsCount() const {
    int n = 0;
    for (const QPointer<AweasomeAction>& action : actionsList) {
        if (action && action->isInited() && action->getIsSeparator()) {
            ++n;
        }
    }
    return n;
}

int AweasomePopupMenuColumnar::getSeparatorsInFirstColumnCount() {
    int n = 0;
    for (AweasomeAction* action : columnsOf(1, getOneColumnItemsNumber()).value(0)) {
        if (action->getIsSeparator()) {
            ++n;
        }
    }
    return n;
}

// ---- showing and triggering -------------------------------------------------

void AweasomePopupMenuColumnar::show() {
    show(true);
}

// Without layout, the rows and the menu size stay as the last pass left them.
void AweasomePopupMenuColumnar::show(bool layout) {
    if (layout) {
        preShow();
        AweasomeDoubleButtonVertical::wait(100);
    }
    AweasomePopupMenuAbstract::show();
}

// Closes instead of hiding, because only a close event makes the base emit signalHide().
void AweasomePopupMenuColumnar::hide() {
    close();
}

// Skips the layout pass, so rows stay where they were last placed.
void AweasomePopupMenuColumnar::popup(const QPoint& pos, QAction* at) {
    QMenu::popup(pos, at);
}

void AweasomePopupMenuColumnar::processActionTriggered(AweasomeAction* action) {
    if (!action) {
        return;
    }
    // The state changes below must not come back here.
    disconnect(action, &AweasomeAction::triggeredSignal, this, &AweasomePopupMenuColumnar::processActionTriggered);
    // Closing comes first, so receivers of signalHide() still see the old check states.
    close();
    // With the flag set, the menu works like a radio group. The loop also unchecks the triggered
    // action if it was checked, and the toggle below checks it again, so pressing the current
    // choice keeps it. With the flag off, each checkable action toggles independently.
    if (atLeastOneChecked) {
        for (const QPointer<AweasomeAction>& other : qAsConst(actionsList)) {
            if (other && other->isInited() && !other->text().isEmpty() && other->QAction::isCheckable() &&
                other->isChecked()) {
                other->setChecked(false, false);
            }
        }
    }
    if (action->QAction::isCheckable()) {
        action->setChecked(!action->isChecked(), false);
    }
    // Restores the link cut above; without it the action would be handled only once.
    connect(action, &AweasomeAction::triggeredSignal, this, &AweasomePopupMenuColumnar::processActionTriggered,
            Qt::UniqueConnection);
}

void AweasomePopupMenuColumnar::mousePressEvent(QMouseEvent* event) {
    AweasomePopupMenuAbstract::mousePressEvent(event);
    // The base has already emitted signalHide() for the press, and closing emits it a second time.
    close();
}

void AweasomePopupMenuColumnar::closeEvent(QCloseEvent* event) {
    AweasomePopupMenuAbstract::closeEvent(event);
}

void AweasomePopupMenuColumnar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    for (const QPointer<AweasomeAction>& action : qAsConst(actionsList)) {
        // A chosen row is usually checked while the pointer is still on it and the menu closes, so
        // its leave handling is run when the menu next appears.
        if (action && action->isInited() && action->isChecked() && action->getWidget()) {
            action->getWidget()->leaveEvent();
        }
    }
}
