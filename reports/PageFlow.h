#pragma once
// The texts of the page flow that the full report and the item print share:
// the preview pages of the items joined by page breaks into one HTML text
// that asks the web browser to print it once loaded.

#include "reports/ReportOutput.h"

#include <QString>

#include <functional>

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

// The full report's file, written a page at a time by a thread of its own
// into a temporary beside it that replaces the file only on commit(): a
// report stopped or failed on the way leaves neither, and the window's
// thread never waits on the disk. The file holds what printOnLoad makes of
// the pages joined by appendItemPage keeping one viewport element.
class FullReportFile {
public:
    explicit FullReportFile(const QString& path);
    // False when the file cannot be created (errorString() says why).
    bool open();
    // Appends an item page; only the one given as last keeps its viewport
    // element. False once a write failed.
    bool addPage(const QString& page, bool last);
    // While the writer is behind by more than a few megabytes, turns the
    // event loop until it has caught up or `stopped` answers true.
    void catchUp(const std::function<bool()>& stopped);
    // Writes what is left, flushes the file to disk and puts it in place
    // while the event loop turns; `stopped`, asked after each turn, drops
    // the file when it answers true before the file is being put in place.
    // True once the file is in place.
    bool commit(const std::function<bool()>& stopped);
    QString errorString() const { return m_file.errorString(); }

private:
    BackgroundFile m_file;
    bool m_empty = true;
};

// The print's temporary page file, overwritten on every print.
QString printPageFile();

} // namespace hxreports
