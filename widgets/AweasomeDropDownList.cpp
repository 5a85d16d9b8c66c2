/*
 * Drives a title button and a popup menu as one control. Presses on the button arrive by signal at
 * mousePressEvent, which toggles the menu and puts on a highlight; leaving the list, losing focus
 * and the menu hiding all end in mouseLeave, which takes it off. The width of the last measured
 * text, titleTextWidth, is the lower bound for later setWidth and resize calls. The constructors
 * go through construct, which must come before setTitle because it creates the button that shows
 * and measures the title.
 */
#include "widgets/AweasomeDropDownList.h"

#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeMenuActionWidget.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePushButton.h"

#include <QFontMetrics>
#include <QVBoxLayout>

AweasomeDropDownList::AweasomeDropDownList(fa::icon icon, QWidget* parent) : QWidget(parent) {
    construct(icon);
}

AweasomeDropDownList::AweasomeDropDownList(QWidget* parent) : QWidget(parent) {
    construct(fa::noGlyph);
}

AweasomeDropDownList::AweasomeDropDownList(QString title, QWidget* parent) : QWidget(parent) {
    construct(fa::noGlyph);
    setTitle(title, true);
}

AweasomeDropDownList::AweasomeDropDownList(fa::icon icon, QString title, QWidget* parent) : QWidget(parent) {
    construct(icon);
    setTitle(title, true);
}

AweasomeDropDownList::~AweasomeDropDownList() = default;

void AweasomeDropDownList::construct(fa::icon icon) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (icon == fa::noGlyph) {
        titleButton = new AweasomePushButton(this, fa::angledown, QColor("#4FADD8"), 0.63, false, false);
        titleButton->setIconPos(AweasomePushButton::IconRight);
        titleButton->setPaddingIconTop(1.0);
        titleButton->setPaddingIconRight(20);
        titleButton->setIconWidthCorrection(0);
    } else {
        titleButton = new AweasomePushButton(this, icon, QColor(82, 209, 226), 0.3, false, false);
    }
    connect(titleButton, &AweasomePushButton::mousePressEventSignal, this, &AweasomeDropDownList::mousePressEvent);
    connect(titleButton, &AweasomePushButton::mouseMoveEventSignal, this, &AweasomeDropDownList::mouseMoveEvent);
    setObjectName(QStringLiteral("widgets/aweasome/DropDownList"));
    QFont font = titleButton->font();
    font.setWeight(75);
    font.setPointSize(12);
    titleButton->setFont(font);
    titleButton->addStyleSheet(QStringLiteral(" QToolButton {  }  QToolButton[enabled=\"false\"] { color: black;  } "
                                              "AweasomePopupMenu { background-color: white; }"));
    titleButton->setTextColor(QColor("black"), QColor("black"));
    titleButton->setTextColorDisabled(QColor("#B9B9B9"));
    titleButton->setBackgroundColor(titleButton->getBackgroundColor(), QColor("#F2F2F2"));
    titleButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    titleButton->setLayoutDirection(Qt::RightToLeft);
    layout->addWidget(titleButton);

    menu = new AweasomePopupMenuColumnar(this);
    menu->setVariableName(QStringLiteral("alignMenu"));
    // The cast picks the show overload without arguments.
    connect(this, &AweasomeDropDownList::showAlignMenuSignal, menu,
            static_cast<void (AweasomePopupMenuColumnar::*)()>(&AweasomePopupMenuColumnar::show));
    // titleTextWidth is still 0 at this point, so the list starts out fixed at 50 by 50; a title
    // set afterwards can widen it.
    resize(qMax(titleTextWidth, 50), 50);
    connect(menu, &AweasomePopupMenuAbstract::signalHide, this, &AweasomeDropDownList::slotAboutToHide);
    connect(menu, &AweasomePopupMenuAbstract::signalHide, titleButton, &AweasomePushButton::leaveEventWrapper);
}

void AweasomeDropDownList::setTitle(QString value, bool setWidthToZero) {
    // Trimming first makes a repeat harmless: passing the stored title back, as callCustomIconFIx
    // does, still gives two leading spaces. getTitle returns them too.
    title = QStringLiteral("  ") + value.trimmed();
    if (!titleButton) {
        return;
    }
    if (setWidthToZero) {
        titleButton->setWidth(10);
    }
    titleButton->setText(title);
    resizeViaText(title);
}

void AweasomeDropDownList::setTitle(AweasomeActionComboBox* action) {
    if (action) {
        setTitle(action->text(), true);
    }
}

void AweasomeDropDownList::resizeViaText(QString text) {
    if (!titleButton) {
        return;
    }
    // The text need not be the title: the combo box measures its items here too, and the result
    // becomes the minimum for later widths.
    titleTextWidth = QFontMetrics(titleButton->font()).horizontalAdvance(text);
    if (fitWidthToTitle) {
        // The list only grows. With the default offset 30 and a text 100 pixels wide, a list 50
        // wide becomes 130 and one 200 wide stays.
        if (width() < titleWidthOffset + titleTextWidth) {
            setWidth(titleWidthOffset + titleTextWidth);
        }
    } else if (width() < titleButton->minimumWidth() + 20) {
        setWidth(titleButton->minimumWidth() + 20);
    }
}

void AweasomeDropDownList::setWidth(int width) {
    const int w = qMax(titleTextWidth, width);
    // The limits move before the resize because Qt clamps a resize to them; a list fixed at 50
    // could not otherwise reach 130. Equal limits also keep a surrounding layout from stretching
    // it.
    setMinimumWidth(w);
    setMaximumWidth(w);
    QWidget::resize(w, height());
    if (titleButton) {
        titleButton->resize(size());
    }
    if (needEmitSizeChanged) {
        emit sizeChanged(size());
    }
}

// Unlike setWidth and resize, this never emits sizeChanged.
void AweasomeDropDownList::setHeight(int height) {
    setMinimumHeight(height);
    setMaximumHeight(height);
    QWidget::resize(width(), height);
    if (titleButton) {
        titleButton->resize(size());
    }
}

// Hides QWidget::resize, which is not virtual: a call through a QWidget pointer skips this code
// and is held to the limits set last.
void AweasomeDropDownList::resize(QSize size) {
    const int w = qMax(size.width(), titleTextWidth);
    setMinimumSize(w, size.height());
    setMaximumSize(w, size.height());
    QWidget::resize(w, size.height());
    if (titleButton) {
        titleButton->resize(this->size());
    }
    if (needEmitSizeChanged) {
        emit sizeChanged(this->size());
    }
}

void AweasomeDropDownList::resize(int width, int height) {
    resize(QSize(qMax(width, titleTextWidth), height));
}

void AweasomeDropDownList::callCustomIconFIx(int extraTextWidth) {
    if (!titleButton) {
        return;
    }
    titleButton->setPaddingIconTop(7);
    titleButton->setPaddingIconLeft(-30);
    titleButton->setTextWidthAdd(extraTextWidth);
    setTitle(title, true);
}

// Forwards to the button and is meant for owners; Qt's own leave goes to the overload with an
// event, which removes the highlight.
void AweasomeDropDownList::leaveEvent() {
    if (titleButton) {
        titleButton->leaveEvent();
    }
}

bool AweasomeDropDownList::getMouseEntered() const {
    return titleButton && titleButton->getMouseEntered();
}

// ---- the menu ---------------------------------------------------------------

QAction* AweasomeDropDownList::addAction(fa::icon glyph, QString text) {
    return menu ? menu->addAction(glyph, std::move(text)) : nullptr;
}

AweasomeAction* AweasomeDropDownList::addAction(QString text) {
    if (!menu) {
        return nullptr;
    }
    AweasomeAction* action = menu->addAction(std::move(text));
    if (AweasomeMenuActionWidget* row = action->getWidget()) {
        // A new row takes the menu's present active colour.
        row->setBackgroundColorActive(menu->getMenuItemBackgroundColorActive());
    }
    return action;
}

void AweasomeDropDownList::addAction(AweasomeAction* action) {
    if (menu) {
        menu->addAction(action);
    }
}

void AweasomeDropDownList::addMenu(QMenu* other) {
    if (menu) {
        menu->addMenu(other);
    }
}

QRect AweasomeDropDownList::actionGeometry(QAction* action) const {
    return menu ? menu->actionGeometry(action) : QRect();
}

// Empties the menu alone. A subclass with its own item list, such as the combo box, must empty
// that list too, as its clear does.
void AweasomeDropDownList::clearActions() {
    if (menu) {
        menu->clear();
    }
}

void AweasomeDropDownList::setItemHeight(int height) {
    if (menu) {
        menu->setItemHeight(height);
    }
}

int AweasomeDropDownList::getItemHeight() const {
    return menu ? menu->getItemHeight() : -1;
}

// Without a menu this is the application's default font.
QFont AweasomeDropDownList::getItemFont() const {
    return menu ? menu->getFontItem() : QFont();
}

QFont AweasomeDropDownList::getFontItem() const {
    return getItemFont();
}

void AweasomeDropDownList::setDisableIcon(bool off) {
    if (menu) {
        menu->setDisableIcon(off);
    }
}

bool AweasomeDropDownList::getDisableIcon() const {
    return menu && menu->getDisableIcon();
}

QString AweasomeDropDownList::getMenuStyleSheet() const {
    return menu ? menu->styleSheet() : QString();
}

void AweasomeDropDownList::setMenuItemBackgroundColorActive(QColor color) {
    if (menu) {
        menu->setMenuItemBackgroundColorActive(color);
    }
}

void AweasomeDropDownList::setShowInCenter(bool on) {
    if (menu) {
        menu->setShowInCenter(on);
    }
}

bool AweasomeDropDownList::getShowInCenter() const {
    return menu && menu->getShowInCenter();
}

// ---- state and events --------------------------------------------------------

void AweasomeDropDownList::setEnabled(bool enabled) {
    // Qt disables children along with the parent, but a child disabled explicitly stays so until
    // it is enabled explicitly. Both directions must therefore pass through this method, as
    // setDisabled does.
    QWidget::setEnabled(enabled);
    if (titleButton) {
        titleButton->setEnabled(enabled);
    }
}

void AweasomeDropDownList::setDisabled(bool disabled) {
    setEnabled(!disabled);
}

void AweasomeDropDownList::enterMouse() {
    // A disabled list gets no highlight, while mouseLeave has no such test, so one put on earlier
    // can still be removed.
    if (isEnabled() && titleButton) {
        titleButton->addStyleSheet(QStringLiteral("QToolButton {  background-color: #f2f2f2; }"));
    }
}

void AweasomeDropDownList::mouseLeave() {
    // The leave that follows a press (the pointer moving into the menu)
    // keeps the highlight; the next one removes it.
    if (!openedByPress && titleButton) {
        titleButton->addStyleSheet(QStringLiteral("QToolButton {  background-color: white; }"));
    }
    openedByPress = false;
}

void AweasomeDropDownList::slotAboutToHide() {
    mouseLeave();
}

void AweasomeDropDownList::mousePressEvent(QMouseEvent*) {
    if (menu) {
        if (menu->isVisible()) {
            menu->close();
        } else {
            menu->show();
        }
    }
    // Set after show or close, so that a mouseLeave raised by closing the menu does not use up the
    // flag. Without a menu the press still highlights.
    openedByPress = true;
    enterMouse();
}

void AweasomeDropDownList::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
}

// Also runs as the slot for moves over the title button.
void AweasomeDropDownList::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
}

void AweasomeDropDownList::enterEvent(QEvent* event) {
    enterMouse();
    QWidget::enterEvent(event);
}

void AweasomeDropDownList::leaveEvent(QEvent* event) {
    mouseLeave();
    QWidget::leaveEvent(event);
}

void AweasomeDropDownList::focusOutEvent(QFocusEvent* event) {
    // Counts as one leave: right after a press it uses up the flag and keeps the highlight, and
    // the next leave removes it.
    mouseLeave();
    QWidget::focusOutEvent(event);
}
