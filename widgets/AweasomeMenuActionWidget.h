#pragma once
// One row of the toolkit's popup menus: a glyph on the left, a title on the
// right, its own normal and hover colours, and the glyph of a checkable row
// shown only while checked (it is the check mark).

#include "widgets/FaIcon.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QVariant>
#include <QWidget>

class AweasomeLabel;
class QLabel;
class QtAwesome;

class AweasomeMenuActionWidget : public QWidget {
    Q_OBJECT
public:
    // glyph fa::noGlyph: no glyph.
    AweasomeMenuActionWidget(double iconScale, fa::icon glyph, QString text, QFont font, QWidget* parent = nullptr);
    AweasomeMenuActionWidget(fa::icon glyph, QString text, QFont font, QWidget* parent = nullptr);
    ~AweasomeMenuActionWidget() override;

    bool isInited() const { return tag == 26423; }
    QString getText() const { return text; }

    // Look; each setter restyles the title (while hovered, at the next leave).
    void updateStylesTitleLabel();
    void setColors(QColor text, QColor textActive, QColor background, QColor backgroundActive);
    QFont getFontItem() const { return fontItem; }
    void setFontItem(const QFont& font);
    int getFontSize() const { return fontItem.pointSize(); }
    void setFontSize(int pointSize);
    QColor getTextColor() const { return textColor; }
    void setTextColor(const QColor& color);
    QColor getTextColorActive() const { return textColorActive; }
    void setTextColorActive(const QColor& color);
    QColor getBackgroundColor() const { return backgroundColor; }
    void setBackgroundColor(const QColor& color);
    QColor getBackgroundColorActive() const { return backgroundColorActive; }
    void setBackgroundColorActive(const QColor& color);
    void setIconColorDisactive(const QColor& color) { iconColorInactive = color; }
    QColor getIconColorActive() const { return iconColorActive; }
    void setIconColorActive(const QColor& color) { iconColorActive = color; }

    // Hover: the leave look without an event (menus call it), and the glyph
    // colour alone by the enter (true) or leave (false) rule.
    void leaveEvent();
    void enterEventChecked(bool hovered);

    // Glyph.
    void setIconColor(QColor color);
    double getScaleIcon() const { return iconScale; }
    double getIconScale() const { return iconScale; }
    void setScaleIcon(double scale);
    bool getEnableIconScaleFix() const { return iconScaleFix; }
    void setEnableIconScaleFix(bool on);
    bool getDisableIcon() const { return glyphColumnOff; }
    void setDisableIcon(bool off);
    bool getHideIcon() const { return hideGlyph; }
    void setHideIcon(bool hide);
    // The glyph label's size; QSize(-1, -1) without one.
    QSize getIconSize() const;
    // Colour the glyph is painted in now.
    QColor currentGlyphColor() const;

    bool getCheckable() const { return checkable; }
    void setCheckable(bool on);
    bool getChecked() const { return checked; }
    // Ignored unless checkable.
    void setChecked(bool on);
    bool getNeedEmitMousePress() const { return emitPress; }
    void setNeedEmitMousePress(bool on) { emitPress = on; }

    void setWidth(int width);
    void setHeight(int height);

    QString normalTitleStyle() const { return normalStyle; }
    QString activeTitleStyle() const { return activeStyle; }
    QLabel* titleLabel() const { return title; }

    static void wait(int ms);

signals:
    void signalMousePress();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setGlyphColor(const QColor& color);
    void applyColumnWidth();

    int tag = 26423;
    QString text;
    QFont fontItem;
    QColor textColor{"#333333"};
    QColor textColorActive{"white"};
    QColor backgroundColor{"white"};
    QColor backgroundColorActive{"#AAAAAA"};
    QColor iconColorInactive{171, 171, 171};
    QColor iconColorActive{"white"};
    double iconScale = 1.0;
    bool iconScaleFix = false;
    bool checkable = false;
    bool checked = false;
    bool glyphColumnOff = false;
    bool hideGlyph = false;
    bool emitPress = false;
    bool hovered = false;
    QString normalStyle;
    QString activeStyle;
    QMap<QString, QVariant> glyphOptions;
    AweasomeLabel* glyphLabel = nullptr;
    QLabel* title = nullptr;
    QtAwesome* painter = nullptr;
};
