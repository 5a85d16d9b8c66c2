#pragma once
// The horizontal box layout handle.

#include "widgets/BoxLayout.h"

class HBoxLayout : public BoxLayout {
public:
    explicit HBoxLayout(QWidget* parent) : BoxLayout(true, parent) {}
};
