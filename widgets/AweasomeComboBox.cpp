/*
 * Joins two Qt combo boxes, the plain one and the font one, with the mix-in that draws the glyph
 * and corrects the popup. Opening goes through the mix-in's showPopup(), which calls back into
 * callBaseClassShowPopup() for Qt's own popup. Enter and leave events set the hover flag that
 * picks the glyph's colour at painting. The plain box applies its rules in the constructor; the
 * font box just builds their text there and needs a later updateStyle() to apply them.
 */
#include "widgets/AweasomeComboBox.h"

#include "widgets/ThemeAccess.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>

namespace {
const QColor kAccent("#4FADD8");
}

AweasomeComboBox::AweasomeComboBox(bool popupPaddingFix, QString parentClassName, CAppSettings* settings,
                                   fa::icon glyph, QColor iconColor, QWidget* parent)
    : QComboBox(parent), AweasomeComboBoxAbstract(std::move(parentClassName), settings, glyph, iconColor, this),
      popupPaddingFix(popupPaddingFix) {
    setProperty("AweasomeComboBox_", true);
    // The mix-in's constructor has already asked for view(), which makes Qt create the popup
    // container, so it can be found here. The property lets the border rule in initDefaultStyle()
    // select it.
    if (QFrame* container = findChild<QFrame*>()) {
        container->setProperty("popup_", true);
    }
    initDefaultStyle();
    installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    updateStyle();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Read once, at construction. showPopup() compares the popup's lower edge with this height
        // and skips the test while the size is invalid.
        screenSize = screen->geometry().size();
    }
    QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"));
    if (windows) {
        // setStyle() does not take ownership, so the combo becomes the style's parent and deletes
        // it. If the factory returns null, the present style stays.
        windows->setParent(this);
        setStyle(windows);
    }
    // This delegate draws entries through the style, which lets item rules such as the 16px
    // minimum height take effect.
    setItemDelegate(new QStyledItemDelegate(this));
    style()->unpolish(this);
    // Unpolishing and polishing makes the style evaluate the widget again, with the properties and
    // sheet set above.
    style()->polish(this);
}

AweasomeComboBox::AweasomeComboBox(bool popupPaddingFix, QString parentClassName, CAppSettings* settings,
                                   fa::icon glyph, QWidget* parent)
    : AweasomeComboBox(popupPaddingFix, std::move(parentClassName), settings, glyph, kAccent, parent) {}

AweasomeComboBox::AweasomeComboBox(bool popupPaddingFix, QString parentClassName, CAppSettings* settings,
                                   QWidget* parent)
    : AweasomeComboBox(popupPaddingFix, std::move(parentClassName), settings, fa::angledown, kAccent, parent) {}

AweasomeComboBox::~AweasomeComboBox() = default;

void AweasomeComboBox::initDefaultStyle() {
    view()->setProperty("AweasomeComboBoxView_", true);
    const QString& P = parentClassName;
    const QString box = P + " AweasomeComboBox[AweasomeComboBox_=true]";
    // Starts with an assignment, so a repeated call rebuilds the text with the current theme
    // colours instead of growing it. With a class name X the rules begin "X
    // AweasomeComboBox[AweasomeComboBox_=true]" and match just combos inside an X that carry the
    // property.
    defaultStyle = box + "  QAbstractItemView { outline: 0; }" + P + "  AweasomeComboBox[AweasomeComboBox_=true] { border-radius: 0px;  }";
    defaultStyle += box + "  QAbstractItemView  { border-width: 0px; border-radius: 0px;  } " + box +
                    "::item:selected { background: " + themeRgb("464646") + ";  color: white;}              " + box +
                    "::item:disabled { color: " + themeRgb("808080") + "; }";
    defaultStyle += "QWidget {  border-radius: 0px; }";
    defaultStyle += box + " QAbstractItemView::item { min-height: 16px;  }";
    defaultStyle += box + " QAbstractItemView[AweasomeComboBoxView_=true] { margin-right: 2px;  }";
    defaultStyle += box + " > QWidget[popup_=true] { border: 1px solid " +
                    ThemeAccess::themeColor(settings, "aaaaaa", 0).name() + "; }";
    if (popupPaddingFix) {
        defaultStyle += box + " > QWidget[popup_=true] { padding-top: -1px; padding-bottom: -1px; }";
    }
}

void AweasomeComboBox::showPopup() {
    AweasomeComboBoxAbstract::showPopup();
}

void AweasomeComboBox::callBaseClassShowPopup() {
    // The qualified call skips the override above; an unqualified one would return to the mix-in
    // and recurse without end.
    QComboBox::showPopup();
}

bool AweasomeComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::Resize) {
        // Keeps the list as wide as the combo whenever the combo is resized.
        view()->setFixedWidth(width());
    } else if (watched == view() && event->type() == QEvent::Show) {
        view()->window()->resize(view()->width(), view()->window()->height());
    }
    if (event->type() == QEvent::Wheel) {
        // The wheel never changes the choice; it goes to what is behind.
        event->ignore();
        // True keeps the event from the combo's own handler; because it is marked ignored, Qt then
        // offers it to the parent widget.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AweasomeComboBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    // Must follow Qt's painting, which would otherwise cover the glyph.
    paintWrapper();
}

void AweasomeComboBox::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    // This sets a flag and requests no repaint itself; the glyph takes the hover colour the next
    // time the combo is painted.
    AweasomeComboBoxAbstract::enterEvent();
}

void AweasomeComboBox::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    AweasomeComboBoxAbstract::leaveEvent();
}

AweasomeFontComboBox::AweasomeFontComboBox(QString parentClassName, CAppSettings* settings, fa::icon glyph,
                                           QColor iconColor, QWidget* parent)
    : QFontComboBox(parent), AweasomeComboBoxAbstract(std::move(parentClassName), settings, glyph, iconColor, this) {
    // Option 4 keeps the vertical place Qt chose and caps the height at 100: 3 fonts give 58
    // pixels, 200 fonts give 100.
    setPopupFixOption(4);
    setEnablePopupFix(true);
    setProperty("AweasomeFontComboBox_", true);
    initDefaultStyle();
}

AweasomeFontComboBox::AweasomeFontComboBox(QString parentClassName, CAppSettings* settings, fa::icon glyph,
                                           QWidget* parent)
    : AweasomeFontComboBox(std::move(parentClassName), settings, glyph, kAccent, parent) {}

AweasomeFontComboBox::AweasomeFontComboBox(QString parentClassName, CAppSettings* settings, QWidget* parent)
    : AweasomeFontComboBox(std::move(parentClassName), settings, fa::angledown, kAccent, parent) {}

AweasomeFontComboBox::~AweasomeFontComboBox() = default;

void AweasomeFontComboBox::initDefaultStyle() {
    const QString& P = parentClassName;
    defaultStyle = P + " AweasomeComboBox[AweasomeComboBox_=true]  QAbstractItemView { outline: 0; }" + P +
                   "  AweasomeComboBox[AweasomeComboBox_=true] { border-radius: 0px;  }" +
                   "QWidget {  border-radius: 0px; }";
}

void AweasomeFontComboBox::showPopup() {
    AweasomeComboBoxAbstract::showPopup();
}

void AweasomeFontComboBox::callBaseClassShowPopup() {
    // Qualified for the same reason as in the plain combo: the override would lead back here.
    QFontComboBox::showPopup();
}

void AweasomeFontComboBox::paintEvent(QPaintEvent* event) {
    QFontComboBox::paintEvent(event);
    paintWrapper();
}

void AweasomeFontComboBox::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    AweasomeComboBoxAbstract::enterEvent();
}

void AweasomeFontComboBox::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    AweasomeComboBoxAbstract::leaveEvent();
}
