#pragma once

#include <QString>

// Folds `text` in place so that accented letters, look-alike letters of other
// scripts, circled letters and some symbols compare equal to plain letters.
// Searches that ignore accents fold both sides with this one function.
// A text without any character above U+007F is left unchanged. The second
// argument has no effect (callers pass an empty text).
// Safe to call from several threads at once.
void replaceModifiedCharacters(QString& text, const QString& ignored = QString());

