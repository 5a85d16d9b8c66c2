/*
 * Keeps the items vector, the menu's actions and currentIndex in step. Each addAction form that
 * yields an item ends in connectAction, which gives the item its index and links its trigger to
 * setTitle and zaplatka. A user's pick goes through zaplatka and a program's through
 * setCurrentIndex; both store the index, emit currentIndexChanged and then set the title.
 */
#include "widgets/AweasomeDropDownComboBox.h"

#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeMenuActionWidget.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/TextCut.h"

#include <QFontMetrics>

AweasomeDropDownComboBox::AweasomeDropDownComboBox(QWidget* parent) : AweasomeDropDownList(parent) {
    // Makes resizeViaText use the text width plus the offset, 35 here: a text 120 pixels wide
    // widens a narrower box to 155.
    fitWidthToTitle = true;
    if (AweasomePopupMenuColumnar* menu = getAlignMenu()) {
        QFont font = getItemFont();
        font.setPointSize(10);
        menu->setFontItem(font);
    }
    setItemHeight(20);
    if (AweasomePopupMenuColumnar* menu = getAlignMenu()) {
        menu->setDisableIcon(true);
        menu->setMaxMenuHeight(800);
    }
    setTitleWidthOffset(35);
    if (getTitleBtn()) {
        getTitleBtn()->setPaddingIconRight(0);
    }
}

AweasomeDropDownComboBox::~AweasomeDropDownComboBox() = default;

AweasomeActionComboBox* AweasomeDropDownComboBox::addAction(QString text) {
    AweasomePopupMenuColumnar* menu = getAlignMenu();
    if (!menu) {
        return nullptr;
    }
    auto* item = new AweasomeActionComboBox(text, getItemFont(), this);
    menu->addAction(item);
    connectAction(item);
    return item;
}

AweasomeActionComboBox* AweasomeDropDownComboBox::addAction(QString text, QVariant data) {
    AweasomeActionComboBox* item = addAction(text);
    if (item) {
        item->setData(data);
    }
    return item;
}

AweasomeActionComboBox* AweasomeDropDownComboBox::addAction(QString begin, QString end, QVariant data) {
    AweasomeActionComboBox* item = addAction(begin + end, data);
    if (item) {
        item->setTitleBegin(begin);
        item->setTitleEnd(end);
    }
    return item;
}

void AweasomeDropDownComboBox::addAction(AweasomeActionComboBox* item) {
    if (!item) {
        return;
    }
    // The base call is qualified because a plain addAction(item) would pick this same overload and
    // recurse.
    AweasomeDropDownList::addAction(item);
    connectAction(item);
}

void AweasomeDropDownComboBox::addAction(AweasomeAction* action) {
    // Only combo-box items can be current; any other action is refused.
    addAction(qobject_cast<AweasomeActionComboBox*>(action));
}

void AweasomeDropDownComboBox::addAction(QAction* action) {
    addAction(qobject_cast<AweasomeActionComboBox*>(action));
}

// The glyph is dropped, so the entry is an ordinary choice item.
QAction* AweasomeDropDownComboBox::addAction(fa::icon, QString text) { return addAction(text); }

void AweasomeDropDownComboBox::connectAction(AweasomeActionComboBox* item) {
    if (!item) {
        return;
    }
    item->setEmitOwnTrigger(true);
    connect(item, &AweasomeActionComboBox::signalTriggered_, this,
            qOverload<AweasomeActionComboBox*>(&AweasomeDropDownComboBox::setTitle));
    connect(item, &QAction::triggered, this, &AweasomeDropDownComboBox::zaplatka);
    item->setCheckable(true);
    // Taken before the append, so the index equals the position: the first item gets 0.
    item->setIndex(items.size());
    items.append(item);
    // The box only grows here, so it ends up fitting the widest item's whole text.
    resizeViaText(item->getText());
    if (getNeedEmitSizeChanged()) {
        emit sizeChanged(size());
    }
}

void AweasomeDropDownComboBox::setTitle(const QString& text) { AweasomeDropDownList::setTitle(text, false); }

void AweasomeDropDownComboBox::setTitle(AweasomeActionComboBox* item) {
    if (!item || !getTitleBtn()) {
        return;
    }
    QString title = item->getWidget() ? item->getWidget()->getText() : item->getText();
    const QFont font = getTitleBtn()->font();
    if (QFontMetrics(font).horizontalAdvance(item->getTitleBegin()) > maxBeginWidth) {
        title = cutToLength(item->getTitleBegin(), maxBeginWidth, font) + item->getTitleEnd();
    }
    setTitle(title);
}

void AweasomeDropDownComboBox::zaplatka() {
    int picked = -1;
    // The current row is unchecked on the way and never picked, so pressing it again ends without
    // a signal. With row 2 current and row 0 pressed, the loop stops at 0 before reaching row 2,
    // hence the second uncheck below. setChecked emits no triggered signal, so this slot is not
    // re-entered.
    for (int i = 0; i < items.size(); ++i) {
        if (i == currentIndex) {
            items[i]->setChecked(false);
        } else if (items[i]->isChecked()) {
            picked = i;
            break;
        }
    }
    if (picked < 0) {
        return;
    }
    if (inRange(currentIndex)) {
        items[currentIndex]->setChecked(false);
    }
    currentIndex = picked;
    emit currentIndexChanged(picked);
    // A slot on the signal may have cleared the list or moved the index, so the range is tested
    // again and the title follows currentIndex, not picked.
    if (inRange(currentIndex)) {
        setTitle(items[currentIndex]);
    }
}

void AweasomeDropDownComboBox::setCurrentIndex(int index) {
    if (!inRange(index)) {
        currentIndex = index;
        return;
    }
    if (inRange(currentIndex)) {
        items[currentIndex]->setChecked(false);
    }
    // The new row is not checked here. Pressing it later checks it, and zaplatka unchecks it again
    // as the current row.
    currentIndex = index;
    emit currentIndexChanged(index);
    if (inRange(currentIndex)) {
        setTitle(items[currentIndex]);
    }
}

AweasomeActionComboBox* AweasomeDropDownComboBox::getItem(int index) const {
    return inRange(index) ? items[index] : nullptr;
}

QVariant AweasomeDropDownComboBox::itemData(int index) const {
    if (!inRange(index) || !items[index]->isInited()) {
        return {};
    }
    return items[index]->data();
}

void AweasomeDropDownComboBox::setMenuItemBackgroundColorActive(QColor color) {
    AweasomeDropDownList::setMenuItemBackgroundColorActive(color);
    AweasomePopupMenuColumnar* menu = getAlignMenu();
    if (!menu) {
        return;
    }
    const QColor active = menu->getMenuItemBackgroundColorActive();
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        auto* aweasome = qobject_cast<AweasomeAction*>(action);
        if (aweasome && aweasome->getWidget()) {
            aweasome->getWidget()->setBackgroundColorActive(active);
        }
    }
}

void AweasomeDropDownComboBox::clear() {
    AweasomePopupMenuColumnar* menu = getAlignMenu();
    if (menu) {
        for (AweasomeActionComboBox* item : qAsConst(items)) {
            menu->removeAction(item);
        }
    }
    // Emptied before the menu's clear so that no pointer to a dropped item stays here.
    // currentIndex is kept: an old 3 is in range again once four new items exist.
    items.clear();
    if (menu) {
        menu->clear();
    }
}
