#pragma once
// Writing report output safely: every file goes to a temporary name beside
// the target and is renamed over it only once it is complete, so a failed
// run leaves whatever was there before.

#include <QString>

class QPrinter;
class QSizeF;
class QTextDocument;

namespace hxreports {

// A name beside target for its temporary copy.
QString temporaryNameFor(const QString& target);
// Renames tmp over target in one step; removes tmp and returns false when
// that fails.
bool replaceFile(const QString& tmp, const QString& target);

// Writes the text as UTF-8 (no byte-order mark) through a temporary file.
// False when the file could not be written; the old file then stays.
bool writeUtf8TextFile(const QString& path, const QString& text);

// Prints the document on the printer's pages within the printer's margins
// and nothing more, each page filled down to the line kept at its foot for
// its number, which is printed at the bottom right. A document that holds a
// table is cut between the table's body rows: every page begins with the
// header rows and holds whole rows only; a row higher than a page runs over
// onto the next ones, cut between its lines. False when the printer could
// not be written.
bool printWithinMargins(const QTextDocument* document, QPrinter* printer);

// Prints the document as PDF into path through a temporary file on the
// given printer (whose page set-up the caller made). False when the printer
// could not write: nothing is left at path that was not there before.
bool printDocumentToPdf(QTextDocument* document, QPrinter* printer, const QString& path);

// True when the file is a whole PDF as the PDF engine ends one: its last
// bytes are "startxref", the offset of its cross-reference table and
// "%%EOF", and that table starts at that offset. A write that failed or was
// cut short leaves a file that is not.
bool pdfComplete(const QString& path);
// Puts a PDF written to tmp in place of target once it is complete and on
// disk; otherwise removes tmp and returns false, target left as it was.
bool finishPdf(const QString& tmp, const QString& target);

// Gives the printer the paper a designed page was laid out on (its size in
// page units, four to the millimetre): that size, a standard paper when it
// is one, upright or in landscape when the page is wider than high. False,
// with the printer unchanged, for a size without two sides above 0.
bool setDesignPaper(QPrinter* printer, const QSizeF& pageUnits);

// path with ".pdf" appended when it has no suffix.
QString withPdfSuffix(const QString& path);

// What the user is told when a report was written to path but the desktop
// had no program to show it: that it was saved, and where.
QString reportNotShownText(const QString& path);

} // namespace hxreports
