#pragma once
// What the toolkit's combo boxes, spin box and time edit share (a mix-in,
// not a QObject): the drop-down glyph drawn from the icon font, style rules
// scoped to the dialog class that holds the widget, and the corrections of
// the popup list's size and place.

#include "widgets/FaIcon.h"
#include "widgets/StyleSheetRules.h"

#include <QColor>
#include <QSize>
#include <QString>

class CAppSettings;
class QComboBox;
class QPainter;
class QWidget;

class AweasomeComboBoxAbstract {
public:
    // host: the combo box the sheets, popup corrections and painting act
    // on; null for the spin box and the time edit.
    AweasomeComboBoxAbstract(QString parentClassName, CAppSettings* settings, fa::icon glyph, QColor iconColor,
                             QComboBox* host);
    virtual ~AweasomeComboBoxAbstract();

    // Builds the widget's own rules and appends them to its sheet. Calling
    // it again leaves the look unchanged.
    void updateStyle();
    // Appends rules to the host's sheet; nothing without a host.
    void addStyleSheet(QString rules);
    void enterEvent() { mouseEntered = true; }
    void leaveEvent() { mouseEntered = false; }
    // Draws the glyph on the host.
    void paintWrapper();
    // Shows the popup with the corrections.
    void showPopup();
    virtual void callBaseClassShowPopup() = 0;
    virtual void initDefaultStyle() = 0;

    fa::icon getFa_icon() const { return faIcon; }
    void setFa_icon(fa::icon icon) { faIcon = icon; }
    QColor getIconColor() const { return iconColor; }
    // All three colours.
    void setIconColor(QColor color);
    // Normal and hover; disabled takes the normal one.
    void setIconColor(QColor color, QColor active);
    void setIconColor(QColor color, QColor active, QColor disabled);
    QColor getIconColorActive() const { return iconColorActive; }
    void setIconColorActive(QColor color) { iconColorActive = color; }
    QColor getIconColorDisabled() const { return iconColorDisabled; }
    void setIconColorDisabled(QColor color) { iconColorDisabled = color; }
    bool getEnableComboBoxViewHeightAndPositionFix() const { return viewFix; }
    void setEnableComboBoxViewHeightAndPositionFix(bool on) { viewFix = on; }
    bool getMouseEntered() const { return mouseEntered; }
    void setMouseEntered(bool on) { mouseEntered = on; }
    int getPaddingIconLeft() const { return paddingIconLeft; }
    void setPaddingIconLeft(int value) { paddingIconLeft = value; }
    int getPaddingIconTop() const { return paddingIconTop; }
    void setPaddingIconTop(int value) { paddingIconTop = value; }
    int getPaddingIconRight() const { return paddingIconRight; }
    void setPaddingIconRight(int value) { paddingIconRight = value; }
    int getPopupViewLeftShift() const { return popupViewLeftShift; }
    void setPopupViewLeftShift(int value) { popupViewLeftShift = value; }
    int getPopupViewWidthShift() const { return popupViewWidthShift; }
    void setPopupViewWidthShift(int value) { popupViewWidthShift = value; }
    int getPopupViewHeightShift() const { return popupViewHeightShift; }
    void setPopupViewHeightShift(int value) { popupViewHeightShift = value; }
    bool getEnablePopupFix() const { return popupFix; }
    void setEnablePopupFix(bool on) { popupFix = on; }
    int getPopupFixOption() const { return popupFixOption; }
    void setPopupFixOption(int option) { popupFixOption = option; }
    QString getParentClassName() const { return parentClassName; }

    // The popup height the corrections give for n entries (and whether it is
    // the first corrected popup).
    static int popupHeight(int option, int entries, bool first);

protected:
    // Paints both glyphs of a spin box or time edit on widget.
    void paintStepGlyphs(QWidget* widget, fa::icon upGlyph);
    // Readies painter for the glyphs on widget: the icon colour of its state
    // and the icon font at the glyph scale; returns that font's line height.
    int prepareGlyphPainter(QPainter& painter, const QWidget* widget) const;
    // The grey reference moved into the theme, as "rgb(...)".
    QString themeRgb(const QString& hex) const;

    QComboBox* host = nullptr;
    fa::icon faIcon = fa::noGlyph;
    QColor iconColor;
    QColor iconColorActive;
    QColor iconColorDisabled{"gray"};
    bool viewFix = false;
    bool mouseEntered = false;
    int paddingIconLeft = 0;
    int paddingIconTop = 0;
    int paddingIconRight = 0;
    int popupViewLeftShift = 0;
    int popupViewWidthShift = -2;
    int popupViewHeightShift = 0;
    double glyphScale = 0.5;
    QString defaultStyle;
    CAppSettings* settings = nullptr;
    bool popupFix = false;
    int popupFixOption = 0;
    QString parentClassName;
    QSize screenSize;
    bool firstPopup = true;
    StyleSheetRules rules;
};
