#pragma once
// The lists of the add-on server, read into what the window downloads.
//
// Both lists are Latin-1 text (NUL bytes dropped). The parser list's first
// record, up to "[n]", is "<anything>[,]<version>[,]<name>[,]<file>[,]...".
// The template list is records split by "[#]", each
// "<file name>[,]<asset>[|]<asset>..."; a template's assets live in the
// folder named after its file without ".html". Names become paths, so a
// record whose file name or folder is not one safe component is left out;
// asset names are checked where they are written.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace addons {

// A template of the list: its page's file name (ending ".html") and its
// asset names as listed (not checked).
struct TemplateEntry {
    QString fileName;
    QStringList assets;
    // The folder of its assets: the file name without ".html".
    QString folderName() const { return fileName.chopped(5); }
};

// The parser list's head record.
struct ParserListHead {
    QString version;
    QString name;
    QString file; // the parser file's name on the server
};

// A name that may become one file name: one component of [A-Za-z0-9 _.-],
// not "." or "..".
bool isSafeName(const QString& name);

// Whether path names something below folder once both are made absolute and
// clean (the folder itself is not below it).
bool liesInside(const QString& folder, const QString& path);

// The lists' text: NUL bytes dropped, the rest Latin-1.
QString listText(QByteArray bytes);

// Reads the parser list's head; false when it has fewer than four fields.
bool readParserListHead(const QByteArray& body, ParserListHead* head);

// The template list's entries whose file name and folder are safe, in the
// list's order.
QList<TemplateEntry> readTemplateList(const QByteArray& body);

} // namespace addons
