#pragma once
// The module patterns of the published linear symbologies, as the glyph
// tables (BarcodeSymbols.cpp) are built from them. Module strings: "1" a
// bar, "0" a space, leftmost first.

namespace glyphs {
struct Keyed {
    char key;
    const char* modules;
};
extern const char* const code128[107]; // values 0 to 106 (106 the stop, 13 modules)
extern const char* const code93[47];   // values 0 to 46 (43 to 46 the shift characters)
extern const char* const code93Start;
extern const Keyed code39[44];
extern const Keyed codabar[20];        // element widths, bar first
extern const char* const eanA[10];
extern const char* const eanB[10];
extern const char* const eanC[10];
extern const char* const postnet[10];  // "1" a full bar, "0" a half bar
} // namespace glyphs
