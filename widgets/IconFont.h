#pragma once
// The icon font's one registration in the application font database, shared
// by QtAwesome and IconEngine: the file is read and added once per process,
// and both ask the same registration for the family.

#include <QString>

namespace IconFont {

enum class LoadResult {
    Loaded,      // the font is registered; family() names it
    FileMissing, // the font file could not be opened
    Empty,       // the file held no usable font
};

// "fontawesome-4.7.0.ttf" in the "fonts" folder of the resources beside the
// executable's folder.
QString fontFilePath();

// Registers the font when it is not registered yet (reading the file), then
// asks the registration for its families. On success family is the first
// family. An empty font leaves nothing registered, so the next call reads
// the file again. Needs a QGuiApplication.
LoadResult ensureLoaded(QString* family);

// The registration's id in the font database, -1 while none.
int fontId();

// Tests only: the file the next load reads (empty restores the default);
// the registration is kept.
void setFontFileForTesting(const QString& path);
// Tests only: forgets the registration (the font stays in the database), so
// the next call reads the file again.
void forgetRegistrationForTesting();

} // namespace IconFont
