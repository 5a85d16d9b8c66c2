#pragma once

#include <QFont>
#include <QString>

// Shortens text to about maxWidth pixels in font: the first k characters and
// "...", k being the smallest count for which that is wider than maxWidth
// (so the result may exceed maxWidth by up to one character). The text comes
// back whole when no such k exists or when it would lose only its last
// character; an empty text gives an empty string.
QString cutToLength(const QString& text, int maxWidth, const QFont& font);
