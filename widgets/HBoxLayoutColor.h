#pragma once
// The horizontal colouring layout handle (ribbon button groups).

#include "widgets/BoxLayoutColor.h"

class HBoxLayoutColor : public BoxLayoutColor {
public:
    explicit HBoxLayoutColor(QWidget* parent) : BoxLayoutColor(true, parent) {}
};
