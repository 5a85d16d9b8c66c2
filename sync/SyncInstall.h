#pragma once
// The last steps of installing a downloaded sync package beside or over a
// database, and how an install cut short (the program killed, the machine
// switched off) is finished or undone at the next start or sync, so that a
// database and its pictures always belong together.
//
// Every install works in a work folder of its own beside the package folder
// it fills: "<package folder>.install-<id>", where the id is made at random
// for that install and written into the folder's marker file when the folder
// is made. The work folder holds the download ("new"), copies of what is
// replaced ("backUp") and what is moved out of the way ("replaced"). The
// journal in the settings folder holds only the id and the phase reached: the
// recovery derives every path again from the known databases and acts only
// when it finds, where that database's install works, a work folder whose
// name and marker carry the journal's id.

#include <QList>
#include <QString>
#include <QStringList>

namespace syncinstall {

enum class Form {
    PackageFolder, // over or into an existing package folder: the files inside it are replaced
    LooseFile,     // over a database lying loose in a folder: a new package folder beside it takes its place
    NewFolder      // a new package folder where there was none: nothing is replaced
};

enum class Phase {
    Backup,  // the download and the copies are made; nothing outside the work folder has changed
    Replace, // what is replaced is being moved into the work folder and the download put in place
    Done     // the new database and its pictures are in place: only registering and clean-up are left
};

// One thing outside the work folder that the install replaces or places.
struct Item {
    QString label; // "database", "restore copy", "images", "package folder": names its steps
    QString place; // where it lies outside the work folder
    QString saved; // its copy in the backup; empty when none is made
    QString aside; // where it waits in the work folder while replaced; empty when it is not moved
    QString fresh; // the downloaded one that takes its place; empty when nothing new comes
};

struct Plan {
    Form form = Form::NewFolder;
    QString id;       // the install's id: 16 lower-case hexadecimal digits
    QString target;   // the package folder the install fills
    QString name;     // base name of the installed database and of its image folder in target
    QString ext;      // ".hx", ".shx" or ".bhx"
    QString database; // the database replaced: target/name + ext, or the loose file; empty for a new one

    bool replaces() const { return form != Form::NewFolder; }
    QString installed() const; // target/name + ext
    QString work() const;      // target + ".install-" + id
    QString marker() const;    // the work folder's marker file, which holds the id
    QString download() const;  // where the package is downloaded: the new database and its image folder
    QString backup() const;    // the copies of what is replaced
    // In the order they are backed up and replaced; placing follows the
    // moves aside, undoing goes backwards.
    QList<Item> items() const;
};

// The settings folder's journal of the install that runs; one runs at a time.
QString journalPath(const QString& settingsFolder);
// A new random id.
QString newId();

// Makes the work folder (which must not exist yet), its marker and the
// download folder.
bool makeWorkFolder(const Plan& plan);
// Whether the plan's work folder is a folder (not a link) whose marker file
// holds the plan's id: only then does anything act on it.
bool ownsWorkFolder(const Plan& plan);
// Removes the work folder, its marker first, so that one whose removal was cut
// short is never acted on again. True when it is gone.
bool removeWorkFolder(const Plan& plan);

// Writes the journal whole (temporary file, rename).
bool writeJournal(const QString& path, const QString& id, Phase phase);

// What a journal describes, found again from the known databases.
struct Found {
    Plan plan;
    Phase phase = Phase::Backup;
    QString anchor; // the entry of the known list the install belongs to
};
// Reads the journal and looks, for each database of the known list, where
// its install would work, for the work folder the journal's id names. False
// with a reason when the file is no journal, or no such folder (or more than
// one) is found, or what is found disagrees with the phase: nothing may then
// be touched.
bool findInstall(const QString& journal, const QStringList& databases, Found& found, QString& why);

// Whether every downloaded item has been moved into its place.
bool isPlaced(const Plan& plan);
// Undoes the install as far as it went, from what the work folder holds:
// in the backup phase nothing outside it changed; in the replacement phase
// what was placed goes back into the work folder and what was moved aside
// goes back to its place. Then the work folder is removed. False when
// something could not be put back: the work folder is then kept, and so
// should the journal be. Nothing is done unless the plan owns its work folder.
bool rollBack(const Plan& plan, Phase phase, const QStringList& databases);
// The known list's entry anchor (the database the install replaced) names
// the installed database, unless the list names it already. True when the
// list changed.
bool registerInstalled(const Plan& plan, const QString& anchor, QStringList* databases);

// Writes a copy of `from` beside `to`, syncs it and renames it over `to`;
// `to` is untouched until that rename.
bool replaceFileWhole(const QString& from, const QString& to);
// Syncs `from` to disk and renames it over `to` in one step.
bool renameOver(const QString& from, const QString& to);

} // namespace syncinstall
