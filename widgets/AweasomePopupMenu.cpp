/*
 * Builds a popup menu whose look comes from one generated style sheet and whose entries come from
 * several addAction() overloads. Each overload raises the minimum width for its title, and those
 * that take or create an AweasomeAction end in the one that appends to actionsList. Recolouring
 * walks that list and the base's clear() deletes its actions; combo-box and plain icon entries
 * never join it. Changing the active colour, the icon switch, or the height and padding together
 * rebuilds the sheet.
 */
#include "widgets/AweasomePopupMenu.h"

#include "settings/ColorText.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeMenuActionWidget.h"

#include <QDebug>
#include <QFontMetrics>

AweasomePopupMenu::AweasomePopupMenu(QWidget* parent) : AweasomePopupMenuAbstract(parent) {
    setLayoutDirection(Qt::LeftToRight);
    initStyleSheet();
    menuItemBackgroundColorActive = QColor("gray");
}

void AweasomePopupMenu::initStyleSheet() {
    const bool glyphs = !disableIcon;
    // Rows with icons are indented 25 px further: the default padding of 15 gives 40 px, against
    // 15 px with icons disabled.
    QString sheet = " QMenu {  font-size: " + QString::number(fontItem.pointSize()) +
                    "pt;  color: #333333; icon-size: 45px;   }                      QMenu::item{  padding-left: " +
                    QString::number(glyphs ? leftPadding + 25 : leftPadding) +
                    "px;  font-family: 'Myriad Pro'; height: " + QString::number(itemHeight);
    sheet += glyphs ? "px;   icon-size: 45px; background-color: white; }                      QMenu::item:selected { "
                      "color: white; background-color: "
                    : "px;   icon-size: 45px; background-color: white;}                      QMenu::item:selected { "
                      "color: white; background-color: ";
    sheet += colorRgbStr(menuItemBackgroundColorActive);
    sheet += glyphs ? ";} " : ";}";
    sheet += "QMenu::separator { background: gray; height: 1px; margin-left: -5px; margin-right: -5px; } QMenu { "
             "padding: 1px; border: 1px;}";
    // This replaces the whole sheet, so rules appended earlier with addStylesheet() are gone after
    // any rebuild.
    setStyleSheet(sheet);
}

void AweasomePopupMenu::addAction(QAction* action) {
    if (!action) {
        return;
    }
    QWidget::addAction(action);
    QString title = action->text();
    // An AweasomeAction can hold its title in getText() while text() is empty; without this the
    // menu would be measured for an empty title.
    if (title.isEmpty()) {
        if (auto* own = qobject_cast<AweasomeAction*>(action)) {
            title = own->getText();
            own->setBackgroundColorActive(menuItemBackgroundColorActive);
            if (own->QAction::isCheckable()) {
                own->setHideIcon(!own->isChecked());
            }
        }
    }
    qDebug() << "action->text()   " << title;
    updateSize(title, 0);
}

void AweasomePopupMenu::addAction(AweasomeAction* action) {
    if (!action) {
        return;
    }
    action->setIconScale(iconScale);
    action->setMinimumHeight(itemHeight);
    // The cast selects the QAction overload; without it the call would pick this same function and
    // recurse without end.
    addAction(static_cast<QAction*>(action));
    actionsList.append(action);
}

AweasomeAction* AweasomePopupMenu::addAction(double scale, fa::icon glyph, QString text) {
    updateSize(text, 0);
    // Created without parent, so it is the list entry made by the next call that lets clear()
    // delete it.
    auto* action = new AweasomeAction(scale, glyph, std::move(text), fontItem, nullptr);
    addAction(action);
    return action;
}

AweasomeAction* AweasomePopupMenu::addAction(fa::icon glyph, QString text) {
    return addAction(1.0, glyph, std::move(text));
}

QAction* AweasomePopupMenu::addAction(QString text) {
    updateSize(text, 0);
    auto* action = new AweasomeActionComboBox(std::move(text), fontItem, this);
    QWidget::addAction(action);
    return action;
}

QAction* AweasomePopupMenu::addAction(QIcon icon, QString text) {
    updateSize(text, 0);
    return QMenu::addAction(icon, text);
}

void AweasomePopupMenu::clearActions() {
    // QMenu::clear() deletes actions parented to this menu, such as the combo-box entries, unless
    // another widget still shows them; parentless glyph actions are just removed.
    QMenu::clear();
}

void AweasomePopupMenu::setMenuItemBackgroundColorActive(QColor color) {
    menuItemBackgroundColorActive = color;
    initStyleSheet();
    for (const QPointer<AweasomeAction>& action : qAsConst(actionsList)) {
        if (!action || !action->isInited() || !action->getWidget() || !action->getWidget()->isInited()) {
            continue;
        }
        action->getWidget()->setBackgroundColorActive(color);
        if (action->QAction::isCheckable()) {
            action->setHideIcon(!action->isChecked());
        }
    }
}

void AweasomePopupMenu::setDisableIcon(bool off) {
    const bool changed = off != disableIcon;
    disableIcon = off;
    if (changed) {
        initStyleSheet();
    }
}

void AweasomePopupMenu::setItemHeightLeftpadding(int height, int padding) {
    AweasomePopupMenuAbstract::setItemHeightLeftpadding(height, padding);
    initStyleSheet();
}

void AweasomePopupMenu::setSettingsFrom(AweasomePopupMenuAbstract* other) {
    if (!other) {
        return;
    }
    fontItem = other->getFontItem();
    itemHeight = other->getItemHeight();
    // Comes after font and height, so a rebuild caused by a changed icon flag already uses the new
    // values.
    setDisableIcon(other->getDisableIcon());
    iconScale = other->getIconScale();
}

void AweasomePopupMenu::updateSize(QString text, int extra) {
    const QFont font(QStringLiteral("Myriad Pro"), 10);
    // A title 120 px wide asks for 185 px, or 155 px with icons disabled.
    const int width = QFontMetrics(font).horizontalAdvance(text) + extra + (disableIcon ? 35 : 65);
    if (minimumWidth() < width) {
        setMinimumWidth(width);
    }
}

void AweasomePopupMenu::updateSize(int width) {
    if (width >= 0 && width > minimumWidth()) {
        setMinimumWidth(width);
    }
}

void AweasomePopupMenu::mousePressEvent(QMouseEvent* event) {
    qDebug() << "AweasomePopupMenu::mousePressEvent(QMouseEvent *e)";
    QMenu::mousePressEvent(event);
    AweasomePopupMenuAbstract::mousePressEvent(event);
}

void AweasomePopupMenu::leaveEvent(QEvent* event) {
    qDebug() << "widgets/aweasome/PopupMenu::leaveEvent(QEvent *e)";
    QMenu::leaveEvent(event);
}
