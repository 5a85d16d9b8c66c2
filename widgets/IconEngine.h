#pragma once
// The icon font and the one-character text of a glyph, for widgets that
// draw their glyphs themselves. The font is the process-wide registration
// that QtAwesome shares.

#include <QFont>
#include <QString>

class IconEngine {
public:
    // A glyph code: a Font Awesome 4.7 code point; every fa::icon converts.
    using IconAweasome = int;

    IconEngine() = default;

    // The glyph's one-character text, loading the font first when its
    // family is not known yet or when reload is set. Empty when the font
    // could not be loaded (the failure is logged) and for codes that are no
    // character (-1, no glyph).
    static QString text(IconAweasome code, bool reload = false);
    // A font of the icon family at the default size (loading the font when
    // asked or not loaded yet). Qt's default family when the font is missing.
    static QFont getFont(bool reload = false);
    // The family as loaded so far; empty before the first successful load.
    static QString getFontName();
};
