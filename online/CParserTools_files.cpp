// Reading parser sets and refreshing the local copy from the shipped one.
#include "online/CParserTools.h"

#include "online/OnlineLog.h"
#include "online/ParserFile.h"
#include "settings/CAppSettings.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

// The result says only whether the file opened. Whether its content was accepted shows in
// set.fileName, which is filled on success alone, and raw receives the bytes even when they are
// rejected.
bool CParserTools::loadParser(scriptStruct& set, scrLangLevel& level, const QString& folder, const QString& fileName,
                              QByteArray* raw) {
    QFile file(folder + fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // One byte more than the limit is requested, so an oversized file is recognised without
    // reading all of it, while one exactly at the limit still passes.
    const QByteArray bytes = file.read(ParserFile::kMaxFileBytes + 1);
    if (raw) {
        *raw = bytes;
    }
    // Parsed into a separate set, so a rejected file cannot leave the caller's set half filled.
    scriptStruct read;
    QString reason;
    if (bytes.size() > ParserFile::kMaxFileBytes || ParserFile::read(bytes, read, &reason) != ParserFile::Result::Ok) {
        qCWarning(lcOnline).noquote() << "Parser file not used:" << folder + fileName << reason;
        return true; // opened; the set stays as it was
    }
    set.version = read.version;
    set.name = read.name;
    // Parsers are appended to those already in set, and level ends up as the last one read.
    for (const scrLangLevel& parser : qAsConst(read.parsers)) {
        level = parser;
        set.parsers.append(level);
    }
    set.fileName = fileName;
    return true;
}

scriptStruct CParserTools::loadParsers(CAppSettings* settings, const QString& extension) {
    if (!settings) {
        return scriptStruct();
    }
    return loadParsers(settings->getLocalDataPath() + QStringLiteral("/TavrinHX/"),
                       settings->resourcesPath + QStringLiteral("/templates/parsers/"), extension);
}

scriptStruct CParserTools::loadParsers(const QString& localFolder, const QString& shippedFolder,
                                       const QString& extension) {
    const QDir local(localFolder);
    if (!local.exists()) {
        return scriptStruct();
    }
    qCDebug(lcOnline) << "dir: " << localFolder;
    QString name;
    // The name is matched without regard to case, but the entry's own spelling is then used for
    // both folders. With no such local file the result is an empty set, and the shipped folder is
    // not looked at.
    for (const QString& entry : local.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        if (entry.compare(QStringLiteral("parser") + extension, Qt::CaseInsensitive) == 0) {
            name = entry;
            break;
        }
    }
    if (name.isEmpty()) {
        return scriptStruct();
    }
    scriptStruct localSet;
    scrLangLevel level;
    // A local copy that does not pass the check counts as unreadable.
    const bool localRead = loadParser(localSet, level, localFolder, name, nullptr) && !localSet.fileName.isEmpty();
    scriptStruct shippedSet;
    QByteArray shippedBytes;
    const bool shippedOpened = loadParser(shippedSet, level, shippedFolder, name, &shippedBytes);
    // Versions compare as plain text: "10" sorts before "9".
    if (localRead && shippedSet.version < localSet.version) {
        return localSet;
    }
    // A shipped copy that does not pass the check is not copied either.
    if (shippedOpened && !shippedSet.fileName.isEmpty()) {
        // QSaveFile replaces the target only on commit, so a failed write leaves the former local
        // copy in place. The shipped set is returned even then.
        QSaveFile file(localFolder + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(shippedBytes) != shippedBytes.size() || !file.commit()) {
            qCWarning(lcOnline).noquote() << "Parser file not refreshed:" << localFolder + name << file.errorString();
        }
    }
    return shippedSet;
}
