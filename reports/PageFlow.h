#pragma once
// The texts of the page flow that the full report and the item print share:
// the preview pages of the items joined by page breaks into one HTML text
// that asks the web browser to print it once loaded.

#include <QString>

namespace hxreports {

// Placed between two item pages.
QString pageSeparator();
// Appends one item page to the joined text: a separator when the text is not
// empty; with keepOneViewport every viewport element ("<meta
// name="viewport" ...>") already in the text is removed first, so only the
// last page's remains.
void appendItemPage(QString& text, const QString& page, bool keepOneViewport);
// The file form: the body prints itself 300 ms after loading and the pages
// get 0 mm margins.
QString printOnLoad(QString html);

// The print's temporary page file, overwritten on every print.
QString printPageFile();

} // namespace hxreports
