#include "sync/SyncInstall.h"

#include "database/CDataFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace syncinstall {

namespace {

bool exists(const QString& path) {
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

bool removeTree(const QString& path) {
    return CDataFile::removeDir(path, nullptr, nullptr);
}

bool removeFile(const QString& path) {
    return !exists(path) || QFile::remove(path);
}

// The pictures moved aside go back by a rename; the backup's copy serves
// where that fails.
bool putImagesBack(const Plan& plan) {
    const QString images = plan.images();
    if (exists(plan.asideImages())) {
        return removeTree(images) &&
               (QDir().rename(plan.asideImages(), images) || CDataFile::cpDir(plan.savedImages(), images, nullptr, nullptr));
    }
    if (!plan.hadImages) {
        return removeTree(images); // pictures the install placed where there were none
    }
    return exists(images) || CDataFile::cpDir(plan.savedImages(), images, nullptr, nullptr);
}

void rename(QStringList* databases, const QString& from, const QString& to) {
    if (!databases || databases->contains(to)) {
        return;
    }
    const int index = databases->indexOf(from);
    if (index >= 0) {
        (*databases)[index] = to;
    }
}

// The path as the system finds it, links followed: the canonical path of its
// nearest existing ancestor with the missing rest appended. Empty when the
// path is not absolute and clean, or runs through a link that leads nowhere.
QString resolved(const QString& path) {
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path) {
        return QString();
    }
    QString existing = path;
    QStringList rest;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString parent = info.absolutePath();
        if (info.isSymLink() || parent == existing) {
            return QString();
        }
        rest.prepend(info.fileName());
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty()) {
        return QString();
    }
    return QDir::cleanPath(canonical + QLatin1Char('/') + rest.join(QLatin1Char('/')));
}

QStringList components(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// True when path lies strictly inside folder, compared component by component,
// so that "/a/coins.hx-trip" is not inside "/a/coins.hx".
bool inside(const QString& path, const QString& folder) {
    const QStringList parts = components(path);
    const QStringList root = components(folder);
    return parts.size() > root.size() && std::equal(root.begin(), root.end(), parts.begin());
}

bool matches(const QString& pattern, const QString& text) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

// Why the plan cannot be one an install wrote for a database of the known
// list, or empty when it is. A loose file's install acts in the file's folder
// D: D/base.ext, its image folder D/base and the new package folder
// D/base[n].pext, which holds the backup and the pictures moved aside. A
// package folder's install acts inside that folder P = D/name.pext: the
// database P/name.pext, its image folder P/name, the backup P/backUp and the
// working folder P/name.pext<n>.
QString misplacement(const Plan& plan, const QStringList& databases) {
    const bool loose = plan.kind == Kind::LooseFile;
    const QFileInfo database(plan.database);
    const QString base = database.baseName();
    if (base.isEmpty()) {
        return QStringLiteral("the database %1 has no image folder of its own").arg(plan.database);
    }
    const QString folderName = plan.name + plan.ext;
    const QFileInfo work(plan.work);
    const bool named =
        QFileInfo(plan.target).fileName() == folderName &&
        (loose ? plan.work == plan.target && work.absolutePath() == database.absolutePath() &&
                     matches(QRegularExpression::escape(base) + QStringLiteral("\\d*"), plan.name)
               : plan.database == plan.installed() && base == plan.name && work.absolutePath() == plan.target &&
                     matches(QRegularExpression::escape(folderName) + QStringLiteral("\\d+"), work.fileName()));
    if (!named) {
        return QStringLiteral("it names folders an install does not make");
    }
    const QString root = resolved(loose ? database.absolutePath() : plan.target);
    if (root.isEmpty() || components(root).isEmpty() || !QFileInfo(root).isDir()) {
        return QStringLiteral("the folder of %1 is missing").arg(plan.database);
    }
    const QString replaced = resolved(plan.database);
    const QString installed = resolved(plan.installed());
    const bool known = std::any_of(databases.begin(), databases.end(), [&](const QString& entry) {
        const QString path = resolved(QDir::cleanPath(entry));
        // After a loose file's install registered the new path, the list names that one.
        return !path.isEmpty() && (path == replaced || (loose && path == installed));
    });
    if (!known) {
        return QStringLiteral("%1 is no known database").arg(plan.database);
    }
    if (resolved(plan.images()) != root + QLatin1Char('/') + base) {
        return QStringLiteral("%1 is not the image folder of %2").arg(plan.images(), plan.database);
    }
    const QStringList paths{plan.work,          plan.target,        plan.database,       plan.images(),
                            plan.backup(),      plan.savedDatabase(), plan.savedImages(), plan.savedRestoreCopy(),
                            plan.asideImages(), plan.newDatabase(), plan.newImages(),   plan.installed(),
                            plan.database + QStringLiteral(".000")};
    for (const QString& path : paths) {
        const QString where = resolved(path);
        if (where.isEmpty() || !(inside(where, root) || (!loose && where == root))) {
            return QStringLiteral("%1 lies outside %2").arg(path, root);
        }
    }
    return QString();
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

} // namespace

QString Plan::installed() const {
    return target + QLatin1Char('/') + name + ext;
}

QString Plan::images() const {
    const QFileInfo db(database);
    return db.absolutePath() + QLatin1Char('/') + db.baseName();
}

QString Plan::backup() const {
    return target + QStringLiteral("/backUp");
}

QString Plan::savedDatabase() const {
    if (kind == Kind::LooseFile) {
        return backup() + QLatin1Char('/') + QFileInfo(database).fileName();
    }
    return backup() + QLatin1Char('/') + name + ext + QLatin1Char('/') + name + ext;
}

QString Plan::savedRestoreCopy() const {
    return savedDatabase() + QStringLiteral(".000");
}

QString Plan::savedImages() const {
    if (kind == Kind::LooseFile) {
        return backup() + QLatin1Char('/') + QFileInfo(database).baseName();
    }
    return backup() + QLatin1Char('/') + name + ext + QLatin1Char('/') + name;
}

QString Plan::asideImages() const {
    // Inside the working folder (which is the new package folder of a loose
    // file), so that it goes with it.
    return work + QStringLiteral("/replaced images");
}

QString Plan::newDatabase() const {
    return work + QLatin1Char('/') + name + ext;
}

QString Plan::newImages() const {
    return work + QLatin1Char('/') + name;
}

QString journalPath(const QString& settingsFolder) {
    return QDir::cleanPath(settingsFolder + QStringLiteral("/sync-install.journal"));
}

bool writeJournal(const QString& path, const Plan& plan) {
    if (path.isEmpty()) {
        return true;
    }
    const QJsonObject object{
        {QStringLiteral("kind"), plan.kind == Kind::LooseFile ? QStringLiteral("loose") : QStringLiteral("package")},
        {QStringLiteral("phase"), QString::fromLatin1(phaseName(plan.phase))},
        {QStringLiteral("work"), plan.work},
        {QStringLiteral("target"), plan.target},
        {QStringLiteral("name"), plan.name},
        {QStringLiteral("ext"), plan.ext},
        {QStringLiteral("database"), plan.database},
        {QStringLiteral("hadDatabase"), plan.hadDatabase},
        {QStringLiteral("hadImages"), plan.hadImages},
        {QStringLiteral("hadRestoreCopy"), plan.hadRestoreCopy},
    };
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = QJsonDocument(object).toJson();
    return file.write(bytes) == bytes.size() && file.commit();
}

bool readJournal(const QString& path, const QStringList& databases, Plan& plan, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // A journal is a few hundred bytes; anything much larger is not one.
    const QJsonObject object = QJsonDocument::fromJson(file.read(1 << 16)).object();
    const QString kind = object.value(QStringLiteral("kind")).toString();
    const QString phase = object.value(QStringLiteral("phase")).toString();
    Plan read;
    read.kind = kind == QLatin1String("loose") ? Kind::LooseFile : Kind::PackageFolder;
    read.phase = phase == QLatin1String("done") ? Phase::Done
                 : phase == QLatin1String("replace") ? Phase::Replace
                                                     : Phase::Backup;
    read.work = object.value(QStringLiteral("work")).toString();
    read.target = object.value(QStringLiteral("target")).toString();
    read.name = object.value(QStringLiteral("name")).toString();
    read.ext = object.value(QStringLiteral("ext")).toString();
    read.database = object.value(QStringLiteral("database")).toString();
    read.hadDatabase = object.value(QStringLiteral("hadDatabase")).toBool();
    read.hadImages = object.value(QStringLiteral("hadImages")).toBool();
    read.hadRestoreCopy = object.value(QStringLiteral("hadRestoreCopy")).toBool();
    const bool known = (kind == QLatin1String("loose") || kind == QLatin1String("package")) &&
                       (phase == QLatin1String("backup") || phase == QLatin1String("replace") ||
                        phase == QLatin1String("done"));
    const bool named = !read.name.isEmpty() && !read.name.contains(QLatin1Char('/')) &&
                       (read.ext == QLatin1String(".hx") || read.ext == QLatin1String(".shx") ||
                        read.ext == QLatin1String(".bhx"));
    if (!known || !named) {
        error = path + QStringLiteral(": not an install journal");
        return false;
    }
    // Recovery removes and replaces what the journal names, so a foreign or
    // forged file must never make it act anywhere but in the folder of a
    // database the user keeps, where the install it describes worked.
    const QString why = misplacement(read, databases);
    if (!why.isEmpty()) {
        error = path + QStringLiteral(": not an install of a known database: ") + why;
        return false;
    }
    plan = read;
    return true;
}

bool rollBack(const Plan& plan, QStringList* databases) {
    if (plan.phase == Phase::Backup) {
        // Nothing installed has changed: what the install made goes.
        const bool removed = removeTree(plan.work) && removeTree(plan.backup());
        if (!removed) {
            qDebug() << "syncinstall: left-overs of an undone install remain in" << plan.work << plan.backup();
        }
        return true;
    }
    bool restored = putImagesBack(plan);
    if (plan.kind == Kind::PackageFolder) {
        // The database file is only ever replaced whole: the backup's copy
        // puts the old one back whichever it is now.
        // A backup copy that is gone was removed by an undo cut short after
        // it had put the file back.
        restored = restored && (plan.hadDatabase ? !exists(plan.savedDatabase()) ||
                                                       replaceFileWhole(plan.savedDatabase(), plan.database)
                                                 : removeFile(plan.database));
    } else {
        restored = restored && (!plan.hadDatabase || exists(plan.database) ||
                                QFile::copy(plan.savedDatabase(), plan.database));
        const QString restoreCopy = plan.database + QStringLiteral(".000");
        restored = restored && (!plan.hadRestoreCopy || exists(restoreCopy) ||
                                QFile::copy(plan.savedRestoreCopy(), restoreCopy));
    }
    if (!restored) {
        return false;
    }
    rename(databases, plan.installed(), plan.database);
    // The working folder first: the backup is what a second undo would need.
    removeTree(plan.work);
    removeTree(plan.backup());
    return true;
}

bool finish(const Plan& plan, QStringList* databases) {
    if (plan.kind == Kind::LooseFile) {
        rename(databases, plan.database, plan.installed());
        return removeTree(plan.backup()) && removeTree(plan.asideImages());
    }
    return removeTree(plan.work) && removeTree(plan.backup());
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

} // namespace syncinstall
