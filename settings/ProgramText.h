#pragma once
// The short form the program's sources use for their own English texts:
// t("Save") is the text in the chosen language. The texts are UTF-8 literals.

#include "settings/StaticTranslate.h"

inline QString t(const char* text) {
    return StaticTranslate::t(QString::fromUtf8(text));
}
