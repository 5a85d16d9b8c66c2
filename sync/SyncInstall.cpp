#include "sync/SyncInstall.h"

#include "database/CDataFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace syncinstall {

namespace {

const QString markerName = QStringLiteral("install-id");
const QString workInfix = QStringLiteral(".install-");

// Links count as present: a link is moved or refused, never followed.
bool exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool isRealFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// A rename that never replaces what is at `to`.
bool move(const QString& from, const QString& to) {
    return !exists(to) && QDir().rename(from, to);
}

QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// The image folder of a database file, by the rule loading and saving use.
QString imageFolder(const QString& database) {
    const QFileInfo file(database);
    QString folder = CDataFile::imageFolderOf(file.absolutePath() + QLatin1Char('/'), file.fileName());
    folder.chop(1);
    return folder;
}

bool isExtension(const QString& ext) {
    return ext == QLatin1String(".hx") || ext == QLatin1String(".shx") || ext == QLatin1String(".bhx");
}

// The path as the system finds it, links followed: the canonical path of its
// nearest existing ancestor with the missing rest appended.
QString resolved(const QString& path) {
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing) {
            break;
        }
        rest.prepend(QFileInfo(existing).fileName());
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    rest.prepend(canonical.isEmpty() ? existing : canonical);
    return QDir::cleanPath(rest.join(QLatin1Char('/')));
}

// Whether a database of the known list lies in folder or below it, however
// either is reached.
bool holdsKnownDatabase(const QString& folder, const QStringList& databases) {
    const QString root = resolved(folder);
    return std::any_of(databases.begin(), databases.end(), [&](const QString& entry) {
        const QString database = resolved(entry);
        return database == root || database.startsWith(root + QLatin1Char('/'));
    });
}

const char* phaseName(Phase phase) {
    switch (phase) {
    case Phase::Backup:
        return "backup";
    case Phase::Replace:
        return "replace";
    case Phase::Done:
        return "done";
    }
    return "";
}

bool parsePhase(const QString& text, Phase& phase) {
    for (const Phase p : {Phase::Backup, Phase::Replace, Phase::Done}) {
        if (text == QLatin1String(phaseName(p))) {
            phase = p;
            return true;
        }
    }
    return false;
}

bool isId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{16}$"));
    return pattern.match(id).hasMatch();
}

// What puts a placed item back into the work folder: the backup's copy is
// written over a file that was replaced whole; anything else moves back.
bool unplace(const Item& item) {
    if (item.fresh.isEmpty() || exists(item.fresh) || !exists(item.place)) {
        return true; // not placed yet, or nothing there
    }
    if (item.aside.isEmpty() && !item.saved.isEmpty() && exists(item.saved)) {
        return replaceFileWhole(item.saved, item.place);
    }
    return move(item.place, item.fresh);
}

bool unsetAside(const Item& item) {
    if (item.aside.isEmpty() || !exists(item.aside)) {
        return true; // never moved, or back already
    }
    return move(item.aside, item.place);
}

// The install's candidates that a known database's entry leads to: a
// database in its package folder P has its install's work folder beside P;
// a loose file D/base.ext has its new package folder D/base[n].ext, with the
// work folder beside that.
QList<Plan> candidates(const QString& entry, const QString& id) {
    QList<Plan> out;
    const QString database = QDir::cleanPath(entry);
    if (!QDir::isAbsolutePath(database)) {
        return out;
    }
    const QFileInfo file(database);
    const QString folder = file.absolutePath();
    const QString base = file.baseName();
    if (base.isEmpty()) {
        return out; // a file named ".x" has no image folder of its own
    }
    if (file.fileName() == fileName(folder)) {
        const QString ext = file.fileName().mid(base.size());
        if (isExtension(ext)) {
            Plan plan;
            plan.form = Form::PackageFolder;
            plan.id = id;
            plan.target = folder;
            plan.name = base;
            plan.ext = ext;
            plan.database = database;
            out << plan;
        }
        return out;
    }
    const QRegularExpression pattern(QStringLiteral("^(%1\\d*)(\\.hx|\\.shx|\\.bhx)$")
                                         .arg(QRegularExpression::escape(base)));
    const QStringList names = QDir(folder).entryList(QStringList{QStringLiteral("*") + workInfix + id},
                                                     QDir::Dirs | QDir::Hidden | QDir::System |
                                                         QDir::NoDotAndDotDot | QDir::CaseSensitive);
    for (const QString& name : names) {
        const QString packageName = name.left(name.size() - workInfix.size() - id.size());
        const QRegularExpressionMatch match = pattern.match(packageName);
        if (!match.hasMatch() || packageName == file.fileName()) {
            continue;
        }
        Plan plan;
        plan.form = Form::LooseFile;
        plan.id = id;
        plan.target = folder + QLatin1Char('/') + packageName;
        plan.name = match.captured(1);
        plan.ext = match.captured(2);
        plan.database = database;
        out << plan;
    }
    return out;
}

// Why the work folder found for the entry cannot be the install the journal
// describes, or empty when it is.
QString disagreement(const Plan& plan, Phase phase, const QStringList& databases) {
    const bool loose = plan.form == Form::LooseFile;
    if (loose && phase != Phase::Backup && !exists(plan.backup() + QLatin1Char('/') + fileName(plan.database))) {
        return QStringLiteral("%1 holds no copy of %2").arg(plan.work(), plan.database);
    }
    if (!loose && phase == Phase::Replace && !isRealFolder(plan.download())) {
        return QStringLiteral("%1 holds no download").arg(plan.work());
    }
    if (loose && phase != Phase::Done && holdsKnownDatabase(plan.target, databases)) {
        return QStringLiteral("%1 holds a known database").arg(plan.target);
    }
    if (phase == Phase::Done && !(isPlaced(plan) && exists(plan.installed()))) {
        return QStringLiteral("%1 is not in place").arg(plan.installed());
    }
    return QString();
}

} // namespace

QString Plan::installed() const {
    return target + QLatin1Char('/') + name + ext;
}

QString Plan::work() const {
    return target + workInfix + id;
}

QString Plan::marker() const {
    return work() + QLatin1Char('/') + markerName;
}

QString Plan::download() const {
    return work() + QStringLiteral("/new");
}

QString Plan::backup() const {
    return work() + QStringLiteral("/backUp");
}

QList<Item> Plan::items() const {
    const QString aside = work() + QStringLiteral("/replaced/");
    const QString saved = backup() + QLatin1Char('/');
    const Item package{QStringLiteral("package folder"), target, QString(), QString(), download()};
    switch (form) {
    case Form::NewFolder:
        return {package};
    case Form::PackageFolder: {
        // The database file is replaced whole, so that it is never missing;
        // the pictures change places by renames.
        const QString images = fileName(imageFolder(database));
        const QString file = fileName(database);
        return {
            {QStringLiteral("images"), imageFolder(database), saved + images, aside + images,
             download() + QLatin1Char('/') + name},
            {QStringLiteral("database"), database, saved + file, QString(), download() + QLatin1Char('/') + name + ext},
        };
    }
    case Form::LooseFile: {
        const QString file = fileName(database);
        const QString images = fileName(imageFolder(database));
        const QString restoreCopy = file + QStringLiteral(".000");
        return {
            {QStringLiteral("database"), database, saved + file, aside + file, QString()},
            {QStringLiteral("restore copy"), database + QStringLiteral(".000"), saved + restoreCopy,
             aside + restoreCopy, QString()},
            {QStringLiteral("images"), imageFolder(database), saved + images, aside + images, QString()},
            package,
        };
    }
    }
    return {};
}

QString journalPath(const QString& settingsFolder) {
    return QDir::cleanPath(settingsFolder + QStringLiteral("/sync-install.journal"));
}

QString newId() {
    return QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

bool makeWorkFolder(const Plan& plan) {
    if (!isId(plan.id) || exists(plan.work()) || !QDir().mkpath(plan.work())) {
        return false;
    }
    QFile marker(plan.marker());
    const QByteArray id = plan.id.toLatin1();
    const bool made = marker.open(QIODevice::WriteOnly | QIODevice::NewOnly) && marker.write(id) == id.size() &&
                      marker.flush() && ::fsync(marker.handle()) == 0 && QDir().mkdir(plan.download());
    marker.close();
    if (!made) {
        CDataFile::removeDir(plan.work(), nullptr, nullptr); // no marker of ours survives a failure
    }
    return made;
}

bool ownsWorkFolder(const Plan& plan) {
    if (!isId(plan.id) || !isRealFolder(plan.work())) {
        return false;
    }
    const QFileInfo info(plan.marker());
    if (!info.isFile() || info.isSymLink() || info.size() > 64) {
        return false;
    }
    QFile marker(plan.marker());
    return marker.open(QIODevice::ReadOnly) && marker.readAll().trimmed() == plan.id.toLatin1();
}

bool removeWorkFolder(const Plan& plan) {
    if (!exists(plan.work())) {
        return true;
    }
    if (!ownsWorkFolder(plan)) {
        return false;
    }
    return QFile::remove(plan.marker()) && CDataFile::removeDir(plan.work(), nullptr, nullptr);
}

bool writeJournal(const QString& path, const QString& id, Phase phase) {
    const QJsonObject object{
        {QStringLiteral("install"), id},
        {QStringLiteral("phase"), QString::fromLatin1(phaseName(phase))},
    };
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return file.write(bytes) == bytes.size() && file.commit();
}

bool findInstall(const QString& journal, const QStringList& databases, Found& found, QString& why) {
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return false;
    }
    // A journal is a few dozen bytes; anything much larger is not one.
    const QJsonObject object = QJsonDocument::fromJson(file.read(4096)).object();
    const QString id = object.value(QStringLiteral("install")).toString();
    Phase phase = Phase::Backup;
    if (!isId(id) || !parsePhase(object.value(QStringLiteral("phase")).toString(), phase)) {
        why = QStringLiteral("not an install journal");
        return false;
    }
    QList<Found> matches;
    QSet<QString> seen;
    QString disagreed;
    for (const QString& entry : databases) {
        for (const Plan& plan : candidates(entry, id)) {
            if (!ownsWorkFolder(plan)) {
                continue;
            }
            const QString reason = disagreement(plan, phase, databases);
            if (!reason.isEmpty()) {
                disagreed = reason;
                continue;
            }
            // One folder reached through two entries (a link and its target) is one install.
            const QString where = QFileInfo(plan.work()).canonicalFilePath();
            if (!seen.contains(where)) {
                seen.insert(where);
                matches << Found{plan, phase, entry};
            }
        }
    }
    if (matches.size() != 1) {
        why = matches.size() > 1       ? QStringLiteral("install %1 matches more than one known database").arg(id)
              : !disagreed.isEmpty() ? QStringLiteral("install %1 is not as its journal says: %2").arg(id, disagreed)
                                     : QStringLiteral("no work folder of install %1 beside a known database").arg(id);
        return false;
    }
    found = matches.first();
    return true;
}

bool isPlaced(const Plan& plan) {
    const QList<Item> items = plan.items();
    return std::all_of(items.begin(), items.end(),
                       [](const Item& item) { return item.fresh.isEmpty() || !exists(item.fresh); });
}

bool rollBack(const Plan& plan, Phase phase, const QStringList& databases) {
    if (!ownsWorkFolder(plan)) {
        return !exists(plan.work()); // nothing of this install to undo
    }
    if (phase != Phase::Backup) {
        // Placed items go back into the download; that can be told only while
        // the download folder of a replacement inside a package folder is
        // there, and a new package folder moves back only while it holds no
        // database the user keeps.
        if (plan.form == Form::PackageFolder && !isRealFolder(plan.download())) {
            return false;
        }
        if (plan.form != Form::PackageFolder && !exists(plan.download()) &&
            holdsKnownDatabase(plan.target, databases)) {
            return false;
        }
        const QList<Item> items = plan.items();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (!unplace(*it)) {
                qDebug() << "syncinstall: could not take back" << it->place;
                return false;
            }
        }
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (!unsetAside(*it)) {
                qDebug() << "syncinstall: could not put back" << it->place;
                return false;
            }
        }
    }
    if (!removeWorkFolder(plan)) {
        qDebug() << "syncinstall: left-overs of an undone install remain in" << plan.work();
    }
    return true;
}

bool registerInstalled(const Plan& plan, const QString& anchor, QStringList* databases) {
    if (!databases || databases->contains(plan.installed(), Qt::CaseInsensitive)) {
        return false;
    }
    const int index = databases->indexOf(anchor);
    if (index < 0) {
        return false;
    }
    (*databases)[index] = plan.installed();
    return true;
}

bool replaceFileWhole(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    QSaveFile copy(to);
    if (!copy.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray block;
    while (!source.atEnd()) {
        block = source.read(1 << 20);
        if (block.isEmpty() && source.error() != QFileDevice::NoError) {
            copy.cancelWriting();
            return false;
        }
        if (copy.write(block) != block.size()) {
            copy.cancelWriting();
            return false;
        }
    }
    return copy.commit();
}

bool renameOver(const QString& from, const QString& to) {
    QFile file(from);
    if (!file.open(QIODevice::ReadOnly) || ::fsync(file.handle()) != 0) {
        return false;
    }
    file.close();
    // rename(2) replaces the target in one step; QFile::rename refuses to.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace syncinstall
