#pragma once
// A box layout handle that colours the toolkit buttons added through it, so
// a whole group of ribbon buttons takes one scheme. A colour is passed on
// only once it has been set, and only to buttons added after that.

#include "widgets/BoxLayout.h"

#include <QColor>
#include <QVector>

class AweasomeDoubleButtonVertical;
class AweasomeFastSearch;
class AweasomePushButton;

class BoxLayoutColor : public BoxLayout {
public:
    BoxLayoutColor(bool horizontal, QWidget* parent);

    void setDisabledIconColor(QColor color);
    void setIconColor(QColor color);
    void setTextColor(QColor color);
    void setTextColorDisabled(QColor color);
    QColor getDisabledIconColor() const { return disabledIconColor; }
    QColor getTextColorDisabled() const { return textColorDisabled; }
    // Hover glyph, hover text and hover background; replaces earlier ones.
    void setActiveColors(QColor icon, QColor text, QColor background);

    // Gives the button every colour that is set.
    void setButtonColors(AweasomePushButton* button);
    // Colours the button (null is ignored) and adds it.
    void addWidget(AweasomePushButton* button);
    void addWidget_(AweasomePushButton* button) { addWidget(button); }
    // Colours both buttons of the pair, darkens the lower one's hover
    // background by 50 (HSV value) and adds the pair.
    void addWidget(AweasomeDoubleButtonVertical* pair);
    // Adds the quick-search box; only the hover colours reach its search
    // button.
    void addWidget(AweasomeFastSearch* search);
    // Adds any other widget uncoloured.
    void addWidget(QWidget* widget) { BoxLayout::addWidget(widget); }

private:
    QColor disabledIconColor;
    QColor iconColor;
    QColor textColor;
    QColor textColorDisabled;
    bool disabledIconColorSet = false;
    bool iconColorSet = false;
    bool textColorSet = false;
    bool textColorDisabledSet = false;
    bool activeColorsSet = false;
    QVector<QColor> activeColors;
};
