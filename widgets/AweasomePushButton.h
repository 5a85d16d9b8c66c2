#pragma once
// The program's button: a QToolButton that shows one icon-font glyph beside,
// above or instead of its text and changes colours on hover, press, check
// and disable through its own style sheet.
//
// The glyph is painted by the button itself (paintEvent); the QIcon handed
// to Qt is a transparent placeholder from the button's QtAwesome that only
// reserves the icon area. Colours reach Qt's painting of background and text
// through the style sheet: every change adds one rule, and the newest rule
// of equal weight wins (StyleSheetRules keeps the sheet short without
// changing that look). GUI thread only.

#include "widgets/FaIcon.h"
#include "widgets/StyleSheetRules.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QToolButton>
#include <QVariant>

class CAppStyle;
class QtAwesome;

class AweasomePushButton : public QToolButton {
    Q_OBJECT
public:
    // Where the glyph sits in its box.
    enum IconPosition : int {
        IconCenter = 0,
        IconRight = 1,
    };

    // The full form: glyph (fa::noGlyph for none), glyph colour, background,
    // glyph size relative to the height, glyph drawn mirrored, and whether
    // the pressed background rule is written.
    AweasomePushButton(QWidget* parent, fa::icon icon, QColor iconColor, QColor backgroundColor, double iconScale,
                       bool mirrored, bool pressedBackground);
    // The full form on a white background.
    AweasomePushButton(QWidget* parent, fa::icon icon, QColor iconColor, double iconScale, bool mirrored,
                       bool pressedBackground);
    // A button styled like model: its glyph, sizes, icon, text and background
    // colours; checked colours are the white background and its glyph colour.
    AweasomePushButton(AweasomePushButton* model, QWidget* parent);
    AweasomePushButton(AweasomePushButton* model, QString text, QWidget* parent);
    AweasomePushButton(AweasomePushButton* model, QString text, fa::icon icon, QWidget* parent);
    ~AweasomePushButton() override;

    // "rgb(r, g, b)" of the colour, as every style sheet of the program
    // writes colours.
    static QString colorRgbStr(QColor color);
    // Runs a nested event loop for ms milliseconds.
    static void wait(int ms);

    // Colours.
    void setIconColor(QColor normal, QColor active);
    void setIconColor(const QColor& color);
    void setIconColor();
    void setActiveColors(QColor icon, QColor text);
    void setActiveColors(QColor icon, QColor text, QColor background);
    void setTextColor(QColor normal, QColor active);
    void setTextColor(QColor color);
    void setTextColorDisabled(const QColor& color);
    void setBackgroundColor(QColor normal, QColor active);
    void setBackgroundColor(QColor color);
    void setBackgroundColor();
    void setBackgroundColorActive(QColor color);
    void setBackgroundColorPressed(const QColor& color);
    void setBackgroundColorLightKoeficient(int value);
    void setCheckedColor(QColor background, QColor icon);
    void setCheckedColor(QColor background, QColor icon, QColor text);
    void setCheckedColor(AweasomePushButton* other);
    void setDisabledIconColor(QColor color);
    void setDisabledIconColor();
    void setIconCircleBackground(QColor normal, QColor active);
    void setIconCircleBackground(QColor color);
    void setIconCircleBackground(bool on, QColor color);
    void setIconCircleBackground(bool on, QColor normal, QColor active);
    void setIconCircleBackground();
    void updateiconCircleBackgroundColorPressed();
    // Replaces the colour by its hue at HSV value = the light koeficient,
    // saturation 20 when desaturate is set.
    void hsvChange(QColor& color, bool desaturate);

    QColor getIconColor() const { return iconColor; }
    QColor getIconColorActive() const { return iconColorActive; }
    QColor getTextColor() const { return textColor; }
    QColor getTextColorActive() const { return textColorActive; }
    QColor getTextColorDisabled() const { return textColorDisabled; }
    QColor getBackgroundColor() const { return backgroundColor; }
    QColor getBackgroundColorActive() const { return backgroundColorActive; }
    QColor getBackgroundColorPressed() const { return backgroundColorPressed; }
    QColor getCheckedBackgroundColor() const { return checkedBackgroundColor; }
    QColor getCheckedIconColor() const { return checkedIconColor; }
    QColor getCheckedTextColor() const { return checkedTextColor; }
    QColor getIconCircleBackgroundColor() const { return iconCircleBackgroundColor; }
    QColor getIconCircleBackgroundColorActive() const { return iconCircleBackgroundColorActive; }
    int getBackgroundColorLightKoeficient() const { return lightKoeficient; }

    // Size and text. The button has a fixed size; a text wider than it
    // widens it (text width + text width add + 15), it never narrows itself.
    void resize(int width, int height);
    void resize(QSize size);
    void resize(int width, int height, bool);
    void setWidth(int width);
    void setText(const QString& text);
    void setText(const QString& text, bool fit);
    void setFont(const QFont& font);
    void setFontSize(int points);
    void setIconScale(double scale);
    void setScaleIcon(double scale) { setIconScale(scale); }
    void setMinIconWidth(int width);
    void setMaxIconWidth(int width);
    void setCustomIcons(QIcon normal, QIcon active, QSize size);
    void setTextAlign(Qt::AlignmentFlag alignment);
    void reverseIcon(bool) {}
    void setFaIcon(fa::icon icon);

    fa::icon getFaIcon() const { return faIcon; }
    double getIconScale() const { return iconScale; }
    int getMinIconWidth() const { return minIconWidth; }
    int getMaxIconWidth() const { return maxIconWidth; }
    int getIconWidthCorrection() const { return iconWidthCorrection; }
    void setIconWidthCorrection(int value) { iconWidthCorrection = value; }
    int getTextWidthAdd() const { return textWidthAdd; }
    void setTextWidthAdd(int value) { textWidthAdd = value; }
    double getPaddingIconTop() const { return paddingIconTop; }
    void setPaddingIconTop(double value) { paddingIconTop = value; }
    int getPaddingIconLeft() const { return paddingIconLeft; }
    void setPaddingIconLeft(int value) { paddingIconLeft = value; }
    int getPaddingIconRight() const { return paddingIconRight; }
    void setPaddingIconRight(int value) { paddingIconRight = value; }
    IconPosition getIconPos() const { return iconPos; }
    void setIconPos(IconPosition position) { iconPos = position; }
    void setIconPos(int position) { iconPos = IconPosition(position); }
    bool getIconAlignVertical() const { return iconAlignVertical; }
    void setIconAlignVertical(bool on) { iconAlignVertical = on; }
    bool getIsRounded() const { return rounded; }
    void makeRound(bool on) { rounded = on; }
    bool getEnableNativePaintEvent() const { return nativePaint; }
    void setEnableNativePaintEvent(bool on) { nativePaint = on; }
    bool getEnableBackgroundColorPressed() const { return pressedBackgroundOn; }
    void setEnableBackgroundColorPressed(bool on) { pressedBackgroundOn = on; }
    bool getHoverColorImportantThanChecked() const { return hoverOverChecked; }
    void setHoverColorImportantThanChecked(bool on) { hoverOverChecked = on; }
    bool getEnabledIconCircleBackground() const { return circleOn; }
    void setEnabledIconCircleBackground(bool on);
    bool getEnableiconCircleBackgroundColorPressed() const { return circlePressedOn; }
    void setEnableiconCircleBackgroundColorPressed(bool on) { circlePressedOn = on; }
    double getIconCircleScale() const { return iconCircleScale; }
    void setIconCircleScale(double scale);
    QPointF getIconCircleOffset() const { return iconCircleOffset; }
    void setIconCircleOffset(double x, double y);
    void setIconCircleOffset(const QPointF& offset);
    bool getTrackMouse() const { return trackMouse; }
    void setTrackMouse(bool on);
    bool getMustEmitClickSignal() const { return mustEmitClick; }
    void setMustEmitClickSignal(bool on) { mustEmitClick = on; }
    QFont getCustomFont() const { return customFont; }
    // A name of the button's own; the QObject name is not touched.
    QString getObjectName() const { return ownName; }
    void setObjectName(const QString& name) { ownName = name; }
    bool getAlignTextRight() const { return alignTextRight; }
    void setAlignTextRight(bool on);
    bool getTurnOnDisableEffect() const { return turnOnDisableEffect; }
    void setTurnOnDisableEffect(bool on) { turnOnDisableEffect = on; }
    bool getTestSome() const { return testSome; }
    void setTestSome(bool on) { testSome = on; }
    bool getUpdateSetWIdgetStyle() const { return updateSetWidgetStyle; }
    void setUpdateSetWIdgetStyle(bool on) { updateSetWidgetStyle = on; }

    // Mouse area: hover and press count only inside it (both ends
    // inclusive, so it reaches one pixel past the rectangle). Not set: the
    // whole button.
    void setMouseAreaRect(int x, int y, int width, int height);
    void setMouseAreaRect(const QRect& rect);
    QRect getMouseAreaRect() const { return mouseArea; }
    bool checkIsMousePosInMouseAreaRect() const;
    bool getMouseEntered() const { return mouseEntered; }
    bool getEnterEventWait() const { return enterEventWait; }

    // Appends rules to the button's own style sheet and applies it.
    void addStyleSheet(QString rules);
    // Marks the button for the tooltip rule and adds it.
    void updateStyle();
    // The checked look (checked) or the normal rules again.
    void updateCheckedStylesheet();
    // True while the object is a fully built button.
    bool isInited() const;

public slots:
    void updateBackgroundColorStyle(CAppStyle* style);
    // Sets the checked look (whether or not the button is checkable) and
    // emits checkedChangedSignal.
    void setChecked(bool checked);
    void setEnabled(bool enabled);
    void setDisabled(bool disabled);
    void setIconSize(QSize size);
    void setIconSize(int width, int height);
    // The hover look, as if the mouse had entered.
    void enterEvent();
    // Back to the normal or checked look.
    void leaveEvent();
    void hide();
    void leaveEventWrapper();
    void setIcon(QIcon icon);
    void setToolButtonStyle(Qt::ToolButtonStyle style);

signals:
    void mousePressEventSignal(QMouseEvent* event);
    void mouseMoveEventSignal(QMouseEvent* event);
    void enterEventSignal(QEvent* event);
    void leaveEventSignal(QEvent* event);
    void focusOutSignal();
    void clickSignal(AweasomePushButton* button);
    void checkedChangedSignal(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void construct(fa::icon icon, QColor iconColor, QColor background, double scale, bool mirrored,
                   bool pressedBackground);
    void copyFrom(AweasomePushButton* model);
    void applyIconSize(int height);
    QIcon placeholder(const QMap<QString, QVariant>& options) const;
    QIcon circlePlaceholder(const QColor& background, const QIcon& glyphIcon) const;
    bool inMouseArea(const QPoint& point) const;
    void addRule(const QString& selector, unsigned properties, const QString& text);
    void addHoverRule();
    void addNormalRule();
    void addCheckedRule(bool leadingBlank);

    QColor iconColor;
    QColor iconColorActive;
    QColor disabledIconColor;
    QColor textColor;
    QColor textColorActive;
    QColor textColorDisabled;
    QColor backgroundColor;
    QColor backgroundColorActive;
    QColor backgroundColorPressed;
    QColor checkedBackgroundColor;
    QColor checkedIconColor;
    QColor checkedTextColor;
    QColor iconCircleBackgroundColor;
    QColor iconCircleBackgroundColorActive;
    QColor iconCircleBackgroundColorPressed;
    QColor glyphColor;

    fa::icon faIcon = fa::noGlyph;
    double iconScale = 1.0;
    int minIconWidth = 0;
    bool minIconWidthSet = false;
    int maxIconWidth = 655534;
    bool maxIconWidthSet = false;
    int iconWidthCorrection = 4;
    int textWidthAdd = 0;
    double paddingIconTop = 0.0;
    int paddingIconLeft = 0;
    int paddingIconRight = 0;
    IconPosition iconPos = IconCenter;
    bool iconAlignVertical = false;
    bool rounded = false;
    bool nativePaint = true;
    bool pressedBackgroundOn = false;
    int lightKoeficient = 200;
    bool hoverOverChecked = false;
    bool circleOn = false;
    bool circlePressedOn = false;
    double iconCircleScale = 1.0;
    QPointF iconCircleOffset{0.1, 0.1};
    QRect mouseArea;
    bool mouseAreaSet = false;
    bool trackMouse = false;
    bool mustEmitClick = false;
    QFont customFont;
    QString ownName;
    bool alignTextRight = false;
    bool turnOnDisableEffect = true;
    bool testSome = false;
    bool updateSetWidgetStyle = false;

    QtAwesome* iconPainter = nullptr;
    QMap<QString, QVariant> iconOptions;
    QIcon normalIcon;
    QIcon activeIcon;
    QIcon circleIcon;
    QIcon circleActiveIcon;
    bool customIconsSet = false;
    QSize customIconSize{-1, -1};
    bool checkedState = false;
    bool checkedColorsSet = false;
    bool mouseEntered = false;
    bool pressed = false;
    bool enterEventWait = false;
    bool disabledIconColorSet = false;
    bool textColorDisabledSet = false;
    QPoint lastMousePos;
    QString classMarker;
    StyleSheetRules rules;
};

// Shrinks font's pixel size one pixel at a time until text fits maxWidth
// (down to 1 px at the least). Does nothing for an empty text, a width of 0 or less, or
// a font sized in points.
void scaleFontPixelSizeToMaxTextWidth(QFont* font, QString text, int maxWidth, bool unused = false);
