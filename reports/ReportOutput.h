#pragma once
// Writing report output safely: every file goes to a temporary name beside
// the target and is renamed over it only once it is complete, so a failed
// run leaves whatever was there before.

#include "platform/BackgroundFile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class QPainter;
class QPdfWriter;
class QPrinter;
class QSizeF;

namespace hxreports {

using hxplatform::BackgroundFile;
using hxplatform::replaceFile;
using hxplatform::temporaryNameFor;

// Writes the text as UTF-8 (no byte-order mark) through a temporary file.
// False when the file could not be written; the old file then stays.
bool writeUtf8TextFile(const QString& path, const QString& text);

// A PDF written a page at a time with the printer's page (set up by the
// caller: paper, margins, resolution) into a temporary file beside its
// target, put in place only once it is whole and on disk. The bytes are
// written and flushed by a file writer of its own, so the window's thread
// never waits on the disk. One abandoned, or not finished when it goes,
// leaves nothing behind and the target as it was.
class PdfPages {
public:
    PdfPages(QPrinter* printer, const QString& path);
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    // The painter of the first page; null when the file cannot be written.
    QPainter* begin();
    // Ends the page and starts the next; false when a write failed. While
    // the file's writer is far behind, the event loop turns first.
    bool newPage();
    // Ends the file, has it flushed to disk and put in place, the event
    // loop turning meanwhile; false (nothing left but what was there) when
    // it could not be written whole or `stopped`, asked after each turn,
    // answered true before the file was being put in place.
    bool finish(const std::function<bool()>& stopped = {});
    // Ends the file unfinished and removes it.
    void abandon();

    class Sink;

private:
    QPrinter* m_printer = nullptr;
    QString m_path;
    std::unique_ptr<BackgroundFile> m_file;
    std::unique_ptr<Sink> m_sink;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
};

// True when the file is a whole PDF as the PDF engine ends one: its last
// bytes are "startxref", the offset of its cross-reference table and
// "%%EOF", and that table starts at that offset. A write that failed or was
// cut short leaves a file that is not.
bool pdfComplete(const QString& path);
// Puts a PDF written to tmp in place of target once it is complete and on
// disk; otherwise removes tmp and returns false, target left as it was. The
// flush and the rename run on a thread of their own while the calling
// thread's event loop turns; `stopped`, when given, is asked once the flush
// is over: true removes tmp instead (false returned).
bool finishPdf(const QString& tmp, const QString& target, const std::function<bool()>& stopped = {});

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
