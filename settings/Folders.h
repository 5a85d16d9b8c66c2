#pragma once
// Where the program keeps its files, and small folder helpers. Paths use "/".

#include <QString>

// The user name from USER (UTF-8), else USERNAME, else empty.
QString getUserName();

// The folder that holds "hxset.cfg" (the per-user application data folder),
// without a final "/". Not created here.
QString getSettingsLocationFolder();

// The shipped data, found from the program's folder: "<bin>/../share/hoardex/hxdata/"
// where the program is installed, else the build tree's "<bin>/../Resources/hxdata/".
// Ends with "/".
QString getHxDataPath();
QString hxDataPathFor(const QString& programFolder);

// A file of the shipped data by its path inside it ("fonts/…"). The icon font
// and jQuery, which an installed program takes from Debian's packages, are
// found there when the data folder has no copy. A missing file gives the path
// it would have in the data folder.
QString hxDataFilePath(const QString& relativePath);

// The running executable, started again by the self-restart.
QString getApplicationPath();

// This user's scratch folder in the system temporary folder, made on the
// first call with mode 0700 and kept for the process (no final "/"). When a
// folder of that name is a symbolic link or belongs to someone else it is
// not used; a fresh private folder stands in for it.
QString getTmpPath();

// Removes every file directly in the folder (hidden files and subfolders
// stay). Files that cannot be removed are left. An empty path does nothing.
void clearFolder(QString path);
void clearTmpFolder(QString path);
// Clears the scratch folder, or creates it when it is missing.
void clearTmpFolder();

// Copies the files and, recursively, the subfolders of from into to
// (created one level deep when missing). Without overwrite, files already
// in the target are kept. Hidden entries and symbolic links to folders are
// skipped.
void copyFolder(QString from, QString to, bool overwrite);

// When nothing exists at path and it ends with "untitled/" or "untitled",
// returns it without that ending; otherwise returns it unchanged.
QString duCheckDir(QString path);

// Free and total space are not measured here: both return true and leave
// the numbers as they are.
bool getFreeTotalSpace(QString path, double& free, double& total);
bool getFreeTmpTotalSpace(double& free, double& total);

// Sandbox access to a database folder is not needed here: a null handle.
void* allowDBAccess(QString path);
void stopDBAccess(void* handle);

// The program version, one byte each for major, minor and patch: 0x070101.
int getHXVER();
