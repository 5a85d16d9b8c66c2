#pragma once
// Pages the program builds from templates: the item page and the report
// page. Their templates come from the add-on host and keep their scripts, and
// records hold what any source gave them, so such a page runs its scripts and
// shows its own files but reads nothing else and opens no connection:
// - the policy below comes first in the page's head: scripts, style sheets,
//   pictures, fonts and media from file: addresses only (pictures and fonts
//   also from data:), and no connections of scripts (XMLHttpRequest, fetch,
//   WebSocket, EventSource, beacons), no workers, frames, plug-ins or form
//   submissions;
// - the page that shows it (CWebPage::setBuiltPageFolders) loads file:
//   addresses only from the template's folder, the bundled scripts and the
//   database's pictures, lets no script read a file: address and follows no
//   navigation but the program's own loads.

#include <QString>
#include <QStringList>
#include <QUrl>

class CDataFile;

namespace hxpreview {

// The Content-Security-Policy of a built page.
QString builtPagePolicy();

// The HTML with the policy's meta element in front of the first thing that
// the parser would put into the document's elements: after a byte order
// mark, white space, comments and the doctype, if any, so that the page
// keeps its rendering mode and the element is the first of the head.
QString withBuiltPagePolicy(const QString& html);

// The folders of the scripts the program ships (jQuery), as found.
QStringList bundledScriptFolders();

// The folders an item page of the database may load files from: the
// template's folder (templateBase, when it is a local folder), the bundled
// scripts and the database's picture and thumbnail folders (none without a
// database or an image store).
QStringList itemPageFolders(const QUrl& templateBase, const CDataFile* db);

} // namespace hxpreview
