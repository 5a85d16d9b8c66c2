#pragma once
// The last steps of installing a downloaded sync package over a known
// database. Before they begin they are written down in a journal, which
// each step's phase updates, so that an install cut short (the program
// killed, the machine switched off) is finished or undone at the next start
// or the next sync: a database and its pictures always belong together.

#include <QString>
#include <QStringList>

namespace syncinstall {

enum class Kind {
    PackageFolder, // the database lies in its package folder, the download in a numbered folder inside it
    LooseFile      // the database lies loose in a folder; the download becomes its new package folder
};

enum class Phase {
    Backup,  // the current files are being copied into the backup; nothing installed has changed
    Replace, // the current files are being replaced; undone from the backup
    Done     // the new database and its pictures are in place; only clean-up is left
};

struct Plan {
    Kind kind = Kind::PackageFolder;
    Phase phase = Phase::Backup;
    QString work;     // the working folder that holds the downloaded database and pictures
    QString target;   // the package folder of the installed database
    QString name;     // base name of the installed database and of its image folder
    QString ext;      // ".hx", ".shx" or ".bhx"
    QString database; // the database being replaced: target/name + ext, or the loose file
    bool hadDatabase = false;
    bool hadImages = false;
    bool hadRestoreCopy = false; // a loose file's newest restore copy, database + ".000"

    QString installed() const; // target/name + ext
    QString images() const;    // the image folder of the database being replaced
    QString backup() const;    // target/backUp
    QString savedDatabase() const;
    QString savedRestoreCopy() const;
    QString savedImages() const;
    // Where the replaced pictures wait, moved by a rename, until the end.
    QString asideImages() const;
    QString newDatabase() const; // in the working folder (package folder kind)
    QString newImages() const;
};

// The journal's file in the settings folder; one install runs at a time.
QString journalPath(const QString& settingsFolder);
// Writes the journal whole (temporary file, rename). An empty path writes
// nothing and succeeds.
bool writeJournal(const QString& path, const Plan& plan);
// False when the file cannot be read, is no journal, or names anything
// outside the folder of a database the known list (databases) holds: every
// path, links followed, must lie inside that folder, where the install it
// describes puts it, and the image folder must be that database's own.
// error says why.
bool readJournal(const QString& path, const QStringList& databases, Plan& plan, QString& error);

// Puts the database being replaced and its pictures back as they were and
// removes what the install added; databases (the known list, may be null)
// names the old path again. False when something could not be put back:
// the backup is then kept, and so should the journal be.
bool rollBack(const Plan& plan, QStringList* databases);
// Ends a replacement whose new files are in place: databases names the
// installed database, and the backup and the working folder are removed.
bool finish(const Plan& plan, QStringList* databases);

// Writes a copy of `from` beside `to`, syncs it and renames it over `to`;
// `to` is untouched until that rename.
bool replaceFileWhole(const QString& from, const QString& to);

} // namespace syncinstall
