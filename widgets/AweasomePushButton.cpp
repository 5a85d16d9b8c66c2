/*
 * Keeps a tool button's look in step with its hover, press, check and disable state by three
 * routes: style rules for background and text, swapped QIcons for the area Qt reserves, and a
 * glyph colour chosen at paint time. The constructors go through construct, directly or by way of
 * copyFrom, which creates the icon painter and the first rules. Colour setters store their values
 * even when the current state hides them, so a later hover, leave or uncheck can write them out.
 * Size setters end in the three-argument resize, which fixes the size, refits the text and
 * recomputes the icon area. Mouse handlers record the last position and the flags that paintEvent
 * reads.
 */
#include "widgets/AweasomePushButton.h"

#include "settings/CAppStyle.h"
#include "settings/ColorText.h"
#include "widgets/IconEngine.h"
#include "widgets/QtAwesome.h"

#include <QDebug>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

const QString kButton = QStringLiteral("QToolButton");
const QString kPressed = QStringLiteral("QToolButton:pressed");
const QString kDisabled = QStringLiteral("QToolButton[enabled=\"false\"]");
const QString kToolTip = QStringLiteral("QToolTip");
const QString kMarker = QStringLiteral("AweasomePushButton");

QString rgb(const QColor& color) {
    return ::colorRgbStr(color);
}

// The colour's hue at HSV saturation 20 and the given value, opaque.
QColor pressedShade(const QColor& color, int value) {
    // An achromatic colour has hue -1, which fromHsv takes as grey: white with value 200 gives
    // 200, 200, 200, while pure red gives about 200, 184, 184. The value must lie in 0 to 255, or
    // the result is an invalid colour.
    return QColor::fromHsv(color.hsvHue(), 20, value, 255);
}

} // namespace

AweasomePushButton::AweasomePushButton(QWidget* parent, fa::icon icon, QColor iconColor, QColor backgroundColor,
                                       double iconScale, bool mirrored, bool pressedBackground)
    : QToolButton(parent) {
    construct(icon, iconColor, backgroundColor, iconScale, mirrored, pressedBackground);
}

AweasomePushButton::AweasomePushButton(QWidget* parent, fa::icon icon, QColor iconColor, double iconScale,
                                       bool mirrored, bool pressedBackground)
    : QToolButton(parent) {
    construct(icon, iconColor, QColor("white"), iconScale, mirrored, pressedBackground);
}

AweasomePushButton::AweasomePushButton(AweasomePushButton* model, QWidget* parent) : QToolButton(parent) {
    copyFrom(model);
}

AweasomePushButton::AweasomePushButton(AweasomePushButton* model, QString text, QWidget* parent)
    : QToolButton(parent) {
    copyFrom(model);
    // The text comes after the copy because fitting measures it with the copied width and tool
    // button style.
    setText(text, true);
}

AweasomePushButton::AweasomePushButton(AweasomePushButton* model, QString text, fa::icon icon, QWidget* parent)
    : QToolButton(parent) {
    copyFrom(model);
    setText(text, true);
    faIcon = icon;
    // Changing faIcon alone leaves the placeholder built for the model's glyph; setting the same
    // colours again rebuilds it.
    setIconColor(iconColor, iconColorActive);
}

AweasomePushButton::~AweasomePushButton() = default;

// The order matters: pressedBackgroundOn has to be stored before setBackgroundColor, which reads
// it to decide on the pressed rule, and the icon painter has to exist before setIconColor, or the
// placeholder comes out empty.
void AweasomePushButton::construct(fa::icon icon, QColor glyphColour, QColor background, double scale,
                                   bool mirrored, bool pressedBackground) {
    // The base call is used so that customFont stays untouched until someone calls setFont.
    QWidget::setFont(QFont(QStringLiteral("Tahoma"), 11));
    pressedBackgroundOn = pressedBackground;
    faIcon = icon;
    iconScale = scale;
    iconColor = iconColorActive = disabledIconColor = glyphColour;
    iconPainter = new QtAwesome(this);
    iconPainter->setIsInvertedX(mirrored);
    iconPainter->initFontAwesome();
    setBackgroundColor(background);
    setIconColor(glyphColour, glyphColour);
    applyIconSize(height());
    // Without tracking, Qt sends move events only while a mouse button is held, and a hover
    // waiting for the mouse area would not start on a plain move.
    setAttribute(Qt::WA_MouseTracking);
    checkedIconColor = glyphColour;
    checkedTextColor = glyphColour;
    checkedBackgroundColor = background;
    // Set only after setIconColor and setBackgroundColor above; from here on those two-colour
    // setters leave the checked look alone while the button is checked.
    checkedColorsSet = true;
    classMarker = kMarker;
    updateStyle();
}

// Builds a complete button first and then lays the model's values over it, so the setters used
// here find a working icon painter. A null model gives a white button without a glyph at scale
// 1.0.
void AweasomePushButton::copyFrom(AweasomePushButton* model) {
    if (!model) {
        construct(fa::noGlyph, QColor(), QColor("white"), 1.0, false, true);
        return;
    }
    // The copy starts unmirrored, on white and with the pressed rule on, whatever the model has;
    // the model's own background follows in the last step.
    construct(model->faIcon, model->iconColor, QColor("white"), model->iconScale, false, true);
    resize(model->width(), model->height());
    setToolButtonStyle(model->toolButtonStyle());
    paddingIconTop = model->paddingIconTop;
    // Colour and flag must be in place before the setIconColor call below, which overwrites
    // disabledIconColor with the normal colour as long as the flag is off.
    disabledIconColor = model->disabledIconColor;
    disabledIconColorSet = model->disabledIconColorSet;
    if (model->maxIconWidthSet) {
        setMaxIconWidth(model->maxIconWidth);
    }
    if (model->minIconWidthSet) {
        setMinIconWidth(model->minIconWidth);
        resize(width(), height());
    }
    // The circle values go in before setIconColor, because with the circle on that call rebuilds
    // both circle icons from them.
    iconCircleOffset = model->iconCircleOffset;
    iconCircleBackgroundColor = model->iconCircleBackgroundColor;
    iconCircleBackgroundColorActive = model->iconCircleBackgroundColorActive;
    iconCircleBackgroundColorPressed = model->iconCircleBackgroundColorPressed;
    iconCircleScale = model->iconCircleScale;
    circleOn = model->circleOn;
    circleIcon = model->circleIcon;
    circleActiveIcon = model->circleActiveIcon;
    if (model->textColorDisabledSet) {
        setTextColorDisabled(model->textColorDisabled);
    }
    setIconColor(model->iconColor, model->iconColorActive);
    setTextColor(model->textColor, model->textColorActive);
    setBackgroundColor(model->backgroundColor, model->backgroundColorActive);
}

QString AweasomePushButton::colorRgbStr(QColor color) {
    // The leading :: picks the free function; without it the name would resolve to this member and
    // the call would recurse without end.
    return ::colorRgbStr(color);
}

// Blocks the caller but not the program: timers, input and repaints are still handled meanwhile,
// so state the caller read before the call may have changed when it returns.
void AweasomePushButton::wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool AweasomePushButton::isInited() const {
    // The marker is written near the end of construct, so the answer is false during the steps
    // before it.
    return classMarker == kMarker;
}

// ---- style sheet -----------------------------------------------------------

void AweasomePushButton::addRule(const QString& selector, unsigned properties, const QString& text) {
    rules.addRule(this, selector, properties, text);
}

void AweasomePushButton::addStyleSheet(QString text) {
    rules.addText(this, text);
}

void AweasomePushButton::updateStyle() {
    // The property is set before the rule is added because Qt evaluates property selectors when a
    // sheet is applied, not when a property changes later.
    setProperty("AweasomePushButton_22", true);
    addRule(kToolTip, StyleSheetRules::AllProperties,
            QStringLiteral("AweasomePushButton[AweasomePushButton_22=true]  QToolTip { color: #000; "
                           "background-color: #fff; border: 1px solid gray; }"));
}

// The plain QToolButton selector weighs less than QToolButton:pressed and the enabled=false
// selector, so the pressed background and the disabled text colour still win over this rule.
void AweasomePushButton::addHoverRule() {
    addRule(kButton, StyleSheetRules::Color | StyleSheetRules::Background,
            "QToolButton { color: " + rgb(textColorActive) + "; background-color: " + rgb(backgroundColorActive) +
                " }");
}

void AweasomePushButton::addNormalRule() {
    addRule(kButton, StyleSheetRules::Color | StyleSheetRules::Background,
            "QToolButton { color: " + rgb(textColor) + "; background-color: " + rgb(backgroundColor) + " }");
}

// The leading blank changes only the text of the rule; CSS gives it no meaning.
void AweasomePushButton::addCheckedRule(bool leadingBlank) {
    addRule(kButton, StyleSheetRules::Color | StyleSheetRules::Background,
            QString(leadingBlank ? " " : "") + "QToolButton { background-color: " + rgb(checkedBackgroundColor) +
                "; color: " + rgb(checkedTextColor) + "; }");
}

// ---- colours ---------------------------------------------------------------

QIcon AweasomePushButton::placeholder(const QMap<QString, QVariant>& options) const {
    // An empty icon is a valid result here and makes Qt draw no icon.
    if (faIcon == fa::noGlyph || !iconPainter) {
        return QIcon();
    }
    return iconPainter->icon(int(faIcon), options);
}

// Stores the colours, then rebuilds the normal and active icons from them. Hover does not rely on
// QIcon's active mode: the icon set here carries the normal colour for both modes, and enterEvent
// swaps in activeIcon instead.
void AweasomePushButton::setIconColor(QColor normal, QColor active) {
    iconColor = normal;
    iconColorActive = active;
    // Until a disabled colour is set explicitly, it follows the normal icon colour.
    if (!disabledIconColorSet) {
        disabledIconColor = normal;
    }
    // While checked, only the stored values change; updateCheckedStylesheet calls back here after
    // an uncheck and the icons are rebuilt then.
    if (checkedColorsSet && checkedState) {
        return;
    }
    iconOptions.insert(QStringLiteral("color"), normal);
    iconOptions.insert(QStringLiteral("color-active"), normal);
    iconOptions.insert(QStringLiteral("color-disabled"), disabledIconColor);
    // Custom icons keep their own pixels, so they are handed to Qt again but not regenerated.
    if (!customIconsSet) {
        normalIcon = placeholder(iconOptions);
    }
    QAbstractButton::setIcon(normalIcon);
    QMap<QString, QVariant> activeOptions;
    activeOptions.insert(QStringLiteral("color"), active);
    activeOptions.insert(QStringLiteral("color-active"), active);
    activeOptions.insert(QStringLiteral("color-disabled"), disabledIconColor);
    if (!customIconsSet) {
        activeIcon = placeholder(activeOptions);
    }
    if (circleOn) {
        setIconCircleBackground(iconCircleBackgroundColor, iconCircleBackgroundColorActive);
    }
}

void AweasomePushButton::setIconColor(const QColor& color) {
    setIconColor(color, color);
}

void AweasomePushButton::setIconColor() {
    setIconColor(iconColor, iconColorActive);
}

void AweasomePushButton::setFaIcon(fa::icon icon) {
    faIcon = icon;
    setIconColor(iconColor, iconColorActive);
}

void AweasomePushButton::setCustomIcons(QIcon normal, QIcon active, QSize size) {
    normalIcon = normal;
    activeIcon = active;
    // The flag has to be on before setIconColor runs, otherwise that call would replace both icons
    // with placeholders. The size is used by the next applyIconSize, where its height stands in
    // for the button's height.
    customIconsSet = true;
    customIconSize = size;
    setIconColor(iconColor, iconColorActive);
}

void AweasomePushButton::setDisabledIconColor(QColor color) {
    disabledIconColor = color;
    disabledIconColorSet = true;
    setIconColor(iconColor, iconColorActive);
}

void AweasomePushButton::setDisabledIconColor() {
    // Pins the present icon colour as the disabled one; later setIconColor calls no longer move
    // it.
    setDisabledIconColor(iconColor);
}

void AweasomePushButton::setActiveColors(QColor icon, QColor text) {
    setIconColor(iconColor, icon);
    setTextColor(textColor, text);
    setBackgroundColor(backgroundColor, backgroundColorActive);
}

void AweasomePushButton::setActiveColors(QColor icon, QColor text, QColor background) {
    setIconColor(iconColor, icon);
    setTextColor(textColor, text);
    setBackgroundColor(backgroundColor, background);
}

// Only the normal colour becomes a rule here. The active one waits in its field until addHoverRule
// writes it on the next enter.
void AweasomePushButton::setTextColor(QColor normal, QColor active) {
    textColor = normal;
    textColorActive = active;
    addRule(kButton, StyleSheetRules::Color, "QToolButton { color: " + rgb(normal) + "; }");
}

void AweasomePushButton::setTextColor(QColor color) {
    setTextColor(color, color);
}

void AweasomePushButton::setTextColorDisabled(const QColor& color) {
    textColorDisabled = color;
    textColorDisabledSet = true;
    addRule(kDisabled, StyleSheetRules::Color, "QToolButton[enabled=\"false\"] { color: " + rgb(color) + " }");
}

// The pressed shade is derived from the active colour, since a pressed button is normally under
// the mouse as well. In Qt's checked state the normal rule is held back so that it does not become
// the newest rule and cover the checked background.
void AweasomePushButton::setBackgroundColor(QColor normal, QColor active) {
    backgroundColor = normal;
    backgroundColorActive = active;
    setBackgroundColorPressed(active);
    if (checkedColorsSet && QAbstractButton::isChecked()) {
        return;
    }
    addRule(kButton, StyleSheetRules::Background, "QToolButton { background-color: " + rgb(normal) + " }");
}

void AweasomePushButton::setBackgroundColor(QColor color) {
    backgroundColor = backgroundColorActive = color;
    setBackgroundColorPressed(color);
    addRule(kButton, StyleSheetRules::Background, "QToolButton { background-color: " + rgb(color) + ";  }");
}

void AweasomePushButton::setBackgroundColor() {
    setBackgroundColor(backgroundColor, backgroundColorActive);
}

void AweasomePushButton::setBackgroundColorActive(QColor color) {
    setBackgroundColor(backgroundColor, color);
}

void AweasomePushButton::setBackgroundColorPressed(const QColor& color) {
    backgroundColorPressed = pressedShade(color, lightKoeficient);
    // The shade is stored even with the rule switched off, so the getter and a later change of the
    // light koeficient still have a hue to work from.
    if (pressedBackgroundOn) {
        addRule(kPressed, StyleSheetRules::Background,
                "QToolButton:pressed { background-color: " + rgb(backgroundColorPressed) + ";  }");
    }
}

void AweasomePushButton::setBackgroundColorLightKoeficient(int value) {
    lightKoeficient = value;
    // Feeding the old shade back in loses nothing: only its hue is read, and the shade has the hue
    // of the colour it came from.
    setBackgroundColorPressed(backgroundColorPressed);
    updateiconCircleBackgroundColorPressed();
}

void AweasomePushButton::updateiconCircleBackgroundColorPressed() {
    const QColor& c = iconCircleBackgroundColorActive;
    // Unlike the button's pressed shade, this keeps the colour's own saturation and replaces just
    // the value.
    iconCircleBackgroundColorPressed = QColor::fromHsv(c.hsvHue(), c.hsvSaturation(), lightKoeficient, 255);
}

void AweasomePushButton::hsvChange(QColor& color, bool desaturate) {
    color = QColor::fromHsv(color.hsvHue(), desaturate ? 20 : color.hsvSaturation(), lightKoeficient, 255);
}

void AweasomePushButton::updateBackgroundColorStyle(CAppStyle* style) {
    if (!style) {
        return;
    }
    setBackgroundColor(style->generateStyleColor(QStringLiteral("AAAAAA"), 0),
                       style->generateStyleColor(QStringLiteral("888888"), 0));
}

void AweasomePushButton::setCheckedColor(QColor background, QColor icon) {
    setCheckedColor(background, icon, icon);
}

// Only stores the colours. Background and text reach the style sheet with the next checked rule,
// which setChecked, updateCheckedStylesheet or a hover change writes.
void AweasomePushButton::setCheckedColor(QColor background, QColor icon, QColor text) {
    checkedBackgroundColor = background;
    checkedIconColor = icon;
    checkedTextColor = text;
    checkedColorsSet = true;
}

void AweasomePushButton::setCheckedColor(AweasomePushButton* other) {
    if (other) {
        setCheckedColor(other->checkedBackgroundColor, other->checkedIconColor, other->checkedTextColor);
    }
}

// Draws the glyph icon, scaled and offset, on a square of the button's background colour. The
// visible circle is not drawn here but in paintEvent.
QIcon AweasomePushButton::circlePlaceholder(const QColor& background, const QIcon& glyphIcon) const {
    const QSize size = iconSize();
    const int w = size.width() - 2;
    const int h = size.height();
    if (w <= 0 || h <= 0) {
        return QIcon();
    }
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // For an icon size of 34 by 30, offset 0.1 and scale 1.0, w is 32 and h is 30, so the target
    // starts at 0, 0 and measures 24 by 22 after truncation.
    const QRect target(int(0.15 * w * iconCircleOffset.x()), int(0.13 * h * iconCircleOffset.y()),
                       int(0.75 * w * iconCircleScale), int(0.75 * h * iconCircleScale));
    painter.drawPixmap(target, glyphIcon.pixmap(QSize(w, h), QIcon::Normal, QIcon::Off));
    // The painter must let go of the image before it is converted to a pixmap.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

// The colours are kept even with the circle off, so switching it on later can use them. The icons
// are filled from the button's background colours, which is why setIconColor and the scale and
// offset setters come back here.
void AweasomePushButton::setIconCircleBackground(QColor normal, QColor active) {
    iconCircleBackgroundColor = normal;
    iconCircleBackgroundColorActive = active;
    updateiconCircleBackgroundColorPressed();
    if (!circleOn) {
        return;
    }
    circleIcon = circlePlaceholder(backgroundColor, normalIcon);
    circleActiveIcon = circlePlaceholder(backgroundColorActive, activeIcon);
    QAbstractButton::setIcon(mouseEntered ? circleActiveIcon : circleIcon);
}

void AweasomePushButton::setIconCircleBackground(QColor color) {
    setIconCircleBackground(color, color);
}

void AweasomePushButton::setIconCircleBackground(bool on, QColor color) {
    // The flag goes first because the two-colour form returns early while it is off.
    circleOn = on;
    setIconCircleBackground(color, color);
}

void AweasomePushButton::setIconCircleBackground(bool on, QColor normal, QColor active) {
    circleOn = on;
    setIconCircleBackground(normal, active);
}

void AweasomePushButton::setIconCircleBackground() {
    setIconCircleBackground(iconCircleBackgroundColor, iconCircleBackgroundColorActive);
}

void AweasomePushButton::setEnabledIconCircleBackground(bool on) {
    // Icons are rebuilt only on the change from off to on; repeating the current state costs
    // nothing.
    const bool turnsOn = on && !circleOn;
    circleOn = on;
    if (turnsOn) {
        setIconCircleBackground();
    }
}

void AweasomePushButton::setIconCircleScale(double scale) {
    iconCircleScale = scale;
    setIconCircleBackground();
}

void AweasomePushButton::setIconCircleOffset(double x, double y) {
    setIconCircleOffset(QPointF(x, y));
}

void AweasomePushButton::setIconCircleOffset(const QPointF& offset) {
    iconCircleOffset = offset;
    setIconCircleBackground();
}

// ---- size and text ---------------------------------------------------------

void AweasomePushButton::applyIconSize(int height) {
    const int h = customIconsSet ? customIconSize.height() : height;
    int side = qRound(h * iconScale);
    side = qMin(side, maxIconWidth);
    side = qMax(side, minIconWidth);
    QAbstractButton::setIconSize(QSize(side + iconWidthCorrection, side));
}

// Uses the height alone, without iconScale. The result lasts until the next applyIconSize, which
// every resize runs.
void AweasomePushButton::setIconSize(QSize size) {
    int side = qMin(size.height(), maxIconWidth);
    side = qMax(side, minIconWidth);
    QAbstractButton::setIconSize(QSize(side + iconWidthCorrection, side));
}

void AweasomePushButton::setIconSize(int, int height) {
    setIconSize(QSize(0, height));
}

void AweasomePushButton::setIconScale(double scale) {
    iconScale = scale;
    applyIconSize(height());
    // Comes after applyIconSize because the circle icons are drawn at the current icon size.
    setIconCircleBackground();
}

void AweasomePushButton::setMinIconWidth(int width) {
    minIconWidth = width;
    minIconWidthSet = true;
    // Resizing to the same size is what recomputes the icon area with the new minimum.
    resize(this->width(), height());
}

void AweasomePushButton::setMaxIconWidth(int width) {
    // Takes effect at the next applyIconSize, for example on a resize.
    maxIconWidth = width;
    maxIconWidthSet = true;
}

// Equal minimum and maximum make the size fixed. They are set before the base resize, which would
// otherwise be clamped to the old limits. setText may then call back here with a larger width, and
// the icon size is computed last from the final height.
void AweasomePushButton::resize(int width, int height, bool) {
    setMinimumSize(width, height);
    setMaximumSize(width, height);
    QWidget::resize(width, height);
    setText(text(), true);
    applyIconSize(this->height());
}

void AweasomePushButton::resize(int width, int height) {
    resize(width, height, false);
}

void AweasomePushButton::resize(QSize size) {
    resize(size.width(), size.height(), false);
}

void AweasomePushButton::setWidth(int width) {
    resize(width, height(), false);
}

void AweasomePushButton::setText(const QString& text) {
    setText(text, true);
}

void AweasomePushButton::setText(const QString& text, bool fit) {
    QAbstractButton::setText(text);
    if (!fit) {
        return;
    }
    // A text 80 pixels wide needs 95 with no width add, so a button of width 60 grows to 95. The
    // nested resize calls setText again, but the width now equals the need and the recursion ends.
    const int needed = fontMetrics().horizontalAdvance(text) + textWidthAdd + 15;
    if (width() < needed) {
        resize(needed, height(), false);
    }
}

void AweasomePushButton::setFont(const QFont& font) {
    QWidget::setFont(font);
    customFont = font;
    setText(text(), true);
}

void AweasomePushButton::setFontSize(int points) {
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
}

void AweasomePushButton::setToolButtonStyle(Qt::ToolButtonStyle style) {
    QToolButton::setToolButtonStyle(style);
    if (style == Qt::ToolButtonTextBesideIcon) {
        // Replaces whatever setTextWidthAdd stored, so a caller with a value of its own has to set
        // it after the style.
        textWidthAdd = -5;
    }
    setText(text(), true);
}

void AweasomePushButton::setIcon(QIcon icon) {
    // The icon stays only until the next change of icon colour, hover or checked state, since
    // those install the button's own icons.
    QAbstractButton::setIcon(icon);
}

void AweasomePushButton::setTextAlign(Qt::AlignmentFlag alignment) {
    iconOptions.insert(QStringLiteral("text-alignment"), int(alignment));
}

void AweasomePushButton::setAlignTextRight(bool on) {
    alignTextRight = on;
    update();
}

void AweasomePushButton::setTrackMouse(bool on) {
    trackMouse = on;
    if (on) {
        setAttribute(Qt::WA_Hover);
    }
}

// ---- state -----------------------------------------------------------------

void AweasomePushButton::setChecked(bool checked) {
    QAbstractButton::setChecked(checked);
    checkedState = checked;
    updateCheckedStylesheet();
    emit checkedChangedSignal(checked);
}

void AweasomePushButton::updateCheckedStylesheet() {
    if (checkedState) {
        // This overwrites the normal colour in the shared options; setIconColor puts it back in
        // the other branch.
        iconOptions.insert(QStringLiteral("color"), checkedIconColor);
        QAbstractButton::setIcon(placeholder(iconOptions));
        addCheckedRule(false);
    } else {
        setIconColor(iconColor, iconColorActive);
        setBackgroundColor(backgroundColor, backgroundColorActive);
        setTextColor(textColor, textColorActive);
    }
}

void AweasomePushButton::setEnabled(bool enabled) {
    QWidget::setEnabled(enabled);
    // Drops the hover look on either change, so a button disabled under the mouse does not keep
    // its hover colours.
    leaveEvent();
}

void AweasomePushButton::setDisabled(bool disabled) {
    QWidget::setEnabled(!disabled);
    leaveEvent();
}

void AweasomePushButton::hide() {
    QWidget::hide();
}

// ---- hover and mouse -------------------------------------------------------

void AweasomePushButton::setMouseAreaRect(int x, int y, int width, int height) {
    setMouseAreaRect(QRect(x, y, width, height));
}

void AweasomePushButton::setMouseAreaRect(const QRect& rect) {
    mouseArea = rect;
    mouseAreaSet = true;
}

bool AweasomePushButton::inMouseArea(const QPoint& p) const {
    // An area with left 10 and width 20 accepts x from 10 to 30, which is 21 columns.
    if (!mouseAreaSet) {
        return true;
    }
    // Both ends inclusive: the area reaches one pixel past its rectangle.
    return p.x() >= mouseArea.left() && p.x() <= mouseArea.left() + mouseArea.width() && p.y() >= mouseArea.top() &&
           p.y() <= mouseArea.top() + mouseArea.height();
}

bool AweasomePushButton::checkIsMousePosInMouseAreaRect() const {
    // The position comes from the last press or move event; an enter event does not update it.
    return inMouseArea(lastMousePos);
}

// A checked button keeps its checked rule unless hoverOverChecked is set, and its icon is not
// swapped in either case. A disabled button records the mouse but gets no hover rule.
void AweasomePushButton::enterEvent() {
    mouseEntered = true;
    if (!checkedState || hoverOverChecked) {
        if (isEnabled()) {
            addHoverRule();
        }
    } else {
        addCheckedRule(true);
    }
    if (checkedColorsSet && checkedState) {
        return;
    }
    QAbstractButton::setIcon(circleOn ? circleActiveIcon : activeIcon);
}

void AweasomePushButton::leaveEvent() {
    mouseEntered = false;
    // Cancels a hover still waiting for the mouse area, since the mouse is gone.
    enterEventWait = false;
    if (checkedState) {
        addCheckedRule(true);
    } else {
        addNormalRule();
    }
    if (checkedColorsSet && checkedState) {
        return;
    }
    QAbstractButton::setIcon(circleOn ? circleIcon : normalIcon);
}

void AweasomePushButton::leaveEventWrapper() {
    qDebug() << " AweasomePushButton::leaveEventWrapper()";
    leaveEvent();
}

// If the last known position lies outside the mouse area, the hover look is postponed, and
// mouseMoveEvent applies it at the first move inside.
void AweasomePushButton::enterEvent(QEvent* event) {
    if (checkIsMousePosInMouseAreaRect()) {
        enterEvent();
    } else {
        enterEventWait = true;
    }
    QToolButton::enterEvent(event);
    if (trackMouse) {
        emit enterEventSignal(event);
    }
}

void AweasomePushButton::leaveEvent(QEvent* event) {
    leaveEvent();
    if (trackMouse) {
        emit leaveEventSignal(event);
    }
    QToolButton::leaveEvent(event);
}

// A press outside the mouse area sets the pressed flag but never reaches Qt, so it cannot lead to
// a click.
void AweasomePushButton::mousePressEvent(QMouseEvent* event) {
    lastMousePos = QPoint(qRound(event->localPos().x()), qRound(event->localPos().y()));
    pressed = true;
    if (!inMouseArea(lastMousePos)) {
        return;
    }
    // The signal runs before Qt's handling and the button is used afterwards, so a directly
    // connected slot must not delete it; deleteLater is the way. The event pointer is good only
    // during the call.
    emit mousePressEventSignal(event);
    QToolButton::mousePressEvent(event);
    if (mustEmitClick) {
        // Sent on the press, not on the release, and for whichever mouse button was used.
        emit clickSignal(this);
    }
}

void AweasomePushButton::mouseMoveEvent(QMouseEvent* event) {
    lastMousePos = QPoint(qRound(event->localPos().x()), qRound(event->localPos().y()));
    if (!inMouseArea(lastMousePos)) {
        return;
    }
    if (enterEventWait) {
        enterEvent();
        enterEventWait = false;
    }
    emit mouseMoveEventSignal(event);
    QAbstractButton::mouseMoveEvent(event);
}

void AweasomePushButton::mouseReleaseEvent(QMouseEvent* event) {
    QToolButton::mouseReleaseEvent(event);
    // Written after the base call, which may emit clicked, so slots of that signal have to use
    // deleteLater too.
    pressed = false;
}

void AweasomePushButton::focusOutEvent(QFocusEvent* event) {
    emit focusOutSignal();
    QAbstractButton::focusOutEvent(event);
}

// ---- painting --------------------------------------------------------------

void AweasomePushButton::paintEvent(QPaintEvent* event) {
    const int W = width();
    const int H = height();
    const int iw = iconSize().width();
    const int ih = iconSize().height();
    if (rounded) {
        // This painter lives only inside the branch, because a second painter cannot be opened on
        // the widget while the first is active.
        QPainter base(this);
        base.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        base.setPen(Qt::NoPen);
        base.setBrush(checkedState ? checkedBackgroundColor : mouseEntered ? backgroundColorActive : backgroundColor);
        base.drawEllipse(QRect(0, 0, W, H));
        base.drawPixmap(W / 2 - iw / 2, H / 2 - ih / 2, icon().pixmap(QSize(iw, ih), QIcon::Normal, QIcon::Off));
    } else if (nativePaint) {
        QToolButton::paintEvent(event);
    }
    if (customIconsSet) {
        // Custom icons have already been drawn with the body, so no font glyph goes on top.
        return;
    }

    if (!isEnabled()) {
        // Disabled outranks checked and checked outranks hover, so hoverOverChecked affects the
        // style rules but not the glyph colour.
        glyphColor = disabledIconColorSet ? disabledIconColor : iconColor;
    } else if (checkedState) {
        glyphColor = checkedColorsSet ? checkedIconColor : iconColor;
    } else {
        glyphColor = mouseEntered ? iconColorActive : iconColor;
    }

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    auto glyphFont = [] {
        QFont font = IconEngine::getFont(false);
        font.setStyle(QFont::StyleNormal);
        font.setWeight(50);
        font.setUnderline(false);
        return font;
    };

    if (circleOn) {
        QFont font = glyphFont();
        // Starts large and shrinks to the button's width: scale 1.0 begins at 50 pixels, and a
        // button 40 wide reduces the font until the circle fits. Qt rejects pixel sizes below 1,
        // hence the lower bound.
        font.setPixelSize(qMax(1, int(iconCircleScale * 50)));
        const QString circle = IconEngine::text(0xF111);
        scaleFontPixelSizeToMaxTextWidth(&font, circle, W);
        if (pressed && circlePressedOn) {
            painter.setPen(iconCircleBackgroundColorPressed);
        } else {
            painter.setPen(mouseEntered ? iconCircleBackgroundColorActive : iconCircleBackgroundColor);
        }
        painter.setFont(font);
        // Without vertical alignment the circle moves down by a share of the icon height: 20
        // pixels at offset 0.1 gives 2.
        const QRect box = iconAlignVertical ? QRect(0, 0, W, H) : QRect(0, int(ih * iconCircleOffset.y()), W, H);
        painter.drawText(box, Qt::AlignCenter, circle);
    }

    painter.setPen(glyphColor);
    QFont font = glyphFont();
    // The glyph's size depends on iconScale, not on the button's height: scale 0.5 gives 17
    // pixels.
    font.setPixelSize(qMax(1, int(iconScale * 34)));
    const int fh = QFontMetrics(font).height();
    const QString glyph = IconEngine::text(faIcon);
    // Top padding counts in both the position and the height, so a padding of 4 moves a centred
    // glyph down by 6. With fh 20, scale 0.5, icon height 20 and no padding, the box is 25 high.
    const QRect box(paddingIconLeft, int(paddingIconTop), W + paddingIconRight,
                    int(fh * iconScale * 0.5 + ih + paddingIconTop));
    // setIconPos(int) can store values other than right and centre; those draw no glyph.
    if (iconPos == IconRight) {
        // A right-aligned glyph whose box reached past the button (a positive
        // right padding, as the drop-down list sets) was painted outside it;
        // the box ends at the button's edge at most.
        painter.setFont(font);
        painter.drawText(QRect(box.left(), box.top(), qMin(box.width(), W - box.left()), box.height()),
                         Qt::AlignRight | Qt::AlignVCenter, glyph);
    } else if (iconPos == IconCenter && !iconAlignVertical) {
        painter.setFont(font);
        painter.drawText(box, Qt::AlignCenter, glyph);
    } else if (iconPos == IconCenter) {
        if (circleOn) {
            // Keeps the glyph inside the circle by limiting it to 60 percent of the width, 24
            // pixels on a button 40 wide.
            scaleFontPixelSizeToMaxTextWidth(&font, glyph, int(W * 0.6));
        }
        painter.setFont(font);
        painter.drawText(QRectF(paddingIconLeft, paddingIconTop, W + paddingIconRight, H + paddingIconTop),
                         Qt::AlignCenter, glyph);
    }
}

void scaleFontPixelSizeToMaxTextWidth(QFont* font, QString text, int maxWidth, bool) {
    if (!font || maxWidth <= 0 || text.isEmpty()) {
        return;
    }
    // Qt reports -1 here for a font sized in points.
    int p = font->pixelSize();
    if (p <= 0) {
        return; // sized in points: left as it is
    }
    while (QFontMetrics(*font).horizontalAdvance(text) > maxWidth) {
        font->setPixelSize(p - 1 > 0 ? p - 1 : 1);
        // Ends the loop at 1 pixel even if the text is still too wide, as the size cannot shrink
        // further. From 3 the font goes to 2, then to 1, and stops.
        if (p - 1 <= 1) {
            break;
        }
        --p;
    }
}
