#pragma once
// The per-user folders of the desktop, and private scratch folders.

#include <QString>

namespace hxplatform {

// The per-user application data folder (QStandardPaths::AppDataLocation),
// without a final "/". Not created here.
QString applicationSupportFolder();

// The user's documents folder (QStandardPaths::DocumentsLocation), without a
// final "/". In Qt's test mode a "Documents" folder in the test data folder.
QString documentsFolder();

// Makes sure path is a folder only this user can enter: a missing folder is
// created with mode 0700 (its parent must exist); an existing one must be a
// real folder (not a symbolic link) owned by this user, and loses any group
// or other permission bits. Returns false with a reason in error when the
// folder is refused or cannot be made.
bool ensurePrivateFolder(const QString& path, QString* error = nullptr);

// Creates a new folder named prefix + six random characters with mode 0700
// (mkdtemp); returns its path, or an empty string on failure.
QString createUniquePrivateFolder(const QString& prefix);

// The numeric id of the user running the program, as text.
QString userIdText();

} // namespace hxplatform
