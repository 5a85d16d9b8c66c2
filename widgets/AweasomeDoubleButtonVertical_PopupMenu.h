#pragma once

#include "widgets/AweasomeDoubleButtonVertical.h"

#include <QColor>

// A double button whose lower button is a caret that opens a columnar popup
// menu under the pair.
class AweasomeDoubleButtonVertical_PopupMenu : public AweasomeDoubleButtonVertical {
    Q_OBJECT
public:
    AweasomeDoubleButtonVertical_PopupMenu(AweasomePushButton* upper, QWidget* parent);

    // A null menu is ignored; a different installed menu is deleted.
    void setMenu(AweasomePopupMenuColumnar* newMenu);
    AweasomePopupMenuColumnar* getMenu() const { return menu; }
    void setMenuXoffset(int offset);
    int getMenuXoffset() const;
    void setMenuItemBackgroundColorActive(QColor color);

public slots:
    // Opens a hidden menu, closes a visible one.
    void downButtonClick(QMouseEvent* event);
    void downButtonLeaveEvent();

private:
    AweasomePopupMenuColumnar* menu = nullptr;
};
