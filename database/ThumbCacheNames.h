#pragma once

#include <QString>

// Names of the thumbnail cache shared by the database file code (which points
// the image store at a database's cache folder and removes stale entries)
// and the image store (which writes and cleans the cache).

// The thumbnail-cache folder of a database, with a trailing "/":
// localDataPath + "/TavrinHX/" + databaseId + baseName + ".cch/".
// The folder name is used as it stands only when it is made of safe
// characters (ASCII letters, digits, space, "-", "_", "." and not starting
// with "."); any other id or name gives a hex digest of both instead, so the
// folder always lies directly inside localDataPath + "/TavrinHX/".
QString thumbCacheFolderFor(const QString& localDataPath, const QString& databaseId, const QString& baseName);

// True for the names of files the cache itself writes: "ij" + 32 + 16
// lower-case hexadecimal digits, and the older "it" names (hexadecimal digits
// that end in a 16-digit image id). Only such files may be deleted there.
bool isThumbCacheFileName(const QString& fileName);
