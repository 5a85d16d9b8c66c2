#pragma once
// The vertical colouring layout handle (the two buttons of a double button).

#include "widgets/BoxLayoutColor.h"

class VBoxLayoutColor : public BoxLayoutColor {
public:
    explicit VBoxLayoutColor(QWidget* parent) : BoxLayoutColor(false, parent) {}
};
