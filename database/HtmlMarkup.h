#pragma once
// String work behind the database's HTML helpers: marking a searched word in
// HTML text and wrapping a plain text in font markup. BB codes are left to
// the caller.

#include <QString>

class QColor;
class QFont;

namespace HtmlMarkup {

// The form record text takes when it becomes HTML: every "<", ">", "&" and
// '"' escaped. Search copies that are highlighted alongside a text must be
// escaped the same way, so that their positions stay aligned.
QString escape(const QString& plain);

// Wraps every match of word in html in <span style="background-color: color">.
// html is HTML text; word is the plain searched text and is escaped here the
// same way as record text. When compareInFolded is set, the comparison runs
// on folded (the folded copy of html, letter for letter at the same
// positions) and the marks are inserted into both. Matching ignores case,
// pauses inside tags that begin "<a href=", "<img ", "</a", "<br" or "</br",
// never starts inside an HTML entity (&...;), and continues after each
// inserted mark. An empty word returns html unchanged.
QString highlight(QString html, QString folded, const QString& word, const QString& color, bool compareInFolded);

// The font markup around a text that is already HTML: optional page frame,
// alignment division (1 left, 2 right, 4 center, anything else no value),
// colour, size and family (fragment form only), bold, italic and underline,
// and line breaks as <br>.
QString styleFragment(const QString& html, const QFont& font, const QColor& color, int alignment, bool wholePage);

} // namespace HtmlMarkup
