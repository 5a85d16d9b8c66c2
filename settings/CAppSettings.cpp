/*
 * Gives a settings object its defaults, collects the known databases and translation files from
 * disk, and works out backup folders and download addresses. The constructor's order matters:
 * resourcesPath comes before the language list and the style, which are built from it, and
 * databases is emptied before the folder scan fills it. Small options are kept as text in valueMap
 * and converted at each read. Putting a value there does not write the settings file, whereas
 * removing a database does, and adding one does on request.
 */
#include "settings/CAppSettings.h"

#include "platform/CredentialStore.h"
#include "platform/LocalAddress.h"
#include "platform/StandardFolders.h"
#include "settings/CAppStyle.h"
#include "settings/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The number settings a new object and a damaged settings file start from.
struct NumberDefault {
    // A pointer to member, so one table can set the fields of whichever object setSharedDefaults
    // runs on.
    qint32 CAppSettings::*member;
    qint32 value;
};

// Number fields not listed here are left alone by setSharedDefaults; startupState, for one, is set
// in the constructor.
const NumberDefault kNumberDefaults[] = {
    {&CAppSettings::backupCount, 0},      {&CAppSettings::windowX, 10},          {&CAppSettings::windowY, 20},
    {&CAppSettings::windowWidth, 1024},   {&CAppSettings::windowHeight, 650},    {&CAppSettings::windowLayout, 3},
    {&CAppSettings::splitter1Size1, 100}, {&CAppSettings::splitter1Size2, 600},  {&CAppSettings::splitter2Size1, 300},
    {&CAppSettings::splitter2Size2, 300}, {&CAppSettings::autoSaveMinutes, 3},   {&CAppSettings::updateCheck, 1},
};

bool containsIgnoringCase(const QStringList& list, const QString& path) {
    return list.contains(path, Qt::CaseInsensitive);
}

} // namespace

CAppSettings::CAppSettings(QObject* parent) : CAppSettings(parent, createSystemCredentialStore()) {}

CAppSettings::CAppSettings(QObject* parent, std::shared_ptr<CredentialStore> credentials)
    : QObject(parent), m_credentials(std::move(credentials)) {
    // A null store is replaced by one in memory, so the object has a store to work with either
    // way.
    if (!m_credentials) {
        m_credentials = std::make_shared<MemoryCredentialStore>();
    }
    resourcesPath = getHxDataPath();
    templatesPath = resourcesPath + QStringLiteral("templates/");
    imagesPath = resourcesPath + QStringLiteral("images/");
    hideDatabasePath = false;
    loadLangsList();
    firstStart = true;
    databases.clear();
    setSharedDefaults();
    reservedText.clear();
    startupState = 2;
    // A year back is longer than the day, week or month that updateCheck can stand for.
    lastUpdateCheck = QDateTime::currentDateTime().addYears(-1);
    findDatabases(getDefaultDocFolder());
    style = std::make_unique<CAppStyle>(resourcesPath);
    screenNumber = -1;
    uiScale = 1.0;
    copyFilesMode = 0;
    marginsVersion = 0;
    setDefaultMargins();
}

CAppSettings::~CAppSettings() = default;

const QString CAppSettings::formulaTimeLimitKey = QStringLiteral("formulaTimeLimit");
const QString CAppSettings::scriptLocalHostsKey = QStringLiteral("scriptLocalHosts");

QStringList CAppSettings::scriptLocalHosts() const {
    return hxplatform::hostEntries(valueMap.value(scriptLocalHostsKey));
}

int CAppSettings::formulaTimeLimit() const {
    bool ok = false;
    // A missing or non-numeric entry fails the conversion and gives 250, while a stored 0 or
    // negative number is returned as it is, since it means no limit.
    const int ms = valueMap.value(formulaTimeLimitKey).toInt(&ok);
    return ok ? ms : defaultFormulaTimeLimit;
}

void CAppSettings::setFormulaTimeLimit(int ms) {
    valueMap.insert(formulaTimeLimitKey, QString::number(ms));
}

void CAppSettings::setSharedDefaults() {
    for (const NumberDefault& d : kNumberDefaults) {
        this->*d.member = d.value;
    }
    backupFolder = defaultBackupFolder();
    savePosition = false;
    language.clear();
}

QString CAppSettings::defaultBackupFolder() {
    return hxplatform::documentsFolder() + QStringLiteral("/Tavrin Hoardex Docs/Backup/");
}

const QString CAppSettings::lastBackupFolderKey = QStringLiteral("lastBackupFolder");

namespace {

QString withSlash(QString folder) {
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty folder stays empty, because a slash added to it would name the root; "/a/b" becomes
    // "/a/b/".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

} // namespace

QString CAppSettings::backupStartFolder() const {
    if (!backupFolder.isEmpty() && QFileInfo(backupFolder).isDir()) {
        return backupFolder;
    }
    const QString documents = hxplatform::documentsFolder();
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QStringList CAppSettings::backupFolders() const {
    QStringList folders;
    if (!backupFolder.isEmpty()) {
        folders << withSlash(backupFolder);
    }
    const QString last = withSlash(valueMap.value(lastBackupFolderKey));
    // cleanPath drops the final slash and resolves ".." parts, so "/b/x/../y" and "/b/y/" count as
    // one folder and it is not listed twice.
    if (!last.isEmpty() && QDir::cleanPath(last) != QDir::cleanPath(backupFolder)) {
        folders << last;
    }
    return folders;
}

void CAppSettings::rememberBackupFolder(const QString& folder) {
    // An empty folder leaves the one remembered before in place.
    if (!folder.isEmpty()) {
        valueMap.insert(lastBackupFolderKey, withSlash(folder));
    }
}

void CAppSettings::setDefaultMargins() {
    marginLeft = 0.3;
    marginRight = 0.3;
    marginTop = 0.3;
    marginBottom = 1.0;
}

QString CAppSettings::getLocalDataPath() {
    // The folder is looked up once and then kept; initLocalDataPath looks it up again whatever is
    // held.
    if (localDataPath.isEmpty()) {
        localDataPath = getSettingsLocationFolder();
    }
    return localDataPath;
}

void CAppSettings::initLocalDataPath() {
    localDataPath = getSettingsLocationFolder();
}

QString CAppSettings::getDefaultDocFolder(QString) {
    return hxplatform::documentsFolder() + QStringLiteral("/Tavrin Hoardex Docs/");
}

bool CAppSettings::getDefaultFolder(QString& folder) {
    folder = getDefaultDocFolder();
    return true;
}

void CAppSettings::findDatabases(QString folder) {
    if (!folder.endsWith('/') && !folder.endsWith('\\')) {
        folder += '/';
    }
    const QDir dir(folder);
    // Folders are taken in as well as files because a database's own folder carries the same name
    // and ending. Symbolic links are left out.
    const QStringList names =
        dir.entryList({QStringLiteral("*.hx"), QStringLiteral("*.shx"), QStringLiteral("*.bhx")},
                      QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    // A database may sit in a folder of its own name; that path is listed
    // even when it does not exist, and the database manager skips it then.
    for (const QString& name : names) {
        addDatabase(folder + name + '/' + name, false);
    }
    // The second pass offers the names themselves, and addDatabase turns away those that are
    // folders. In "/d/", a folder "Coins.hx" therefore adds just "/d/Coins.hx/Coins.hx", while a
    // plain file of that name adds both paths.
    for (const QString& name : names) {
        addDatabase(folder + name, false);
    }
}

void CAppSettings::addDatabase(QString path, bool save) {
    path.replace('\\', '/');
    // The slashes are turned before this test so that both spellings of a path count as the same
    // entry. A path refused here returns before the save, even when one was asked for.
    if (QFileInfo(path).isDir() || containsIgnoringCase(databases, path)) {
        return;
    }
    databases.append(path);
    if (save) {
        saveSettings();
    }
}

void CAppSettings::removeDatabase(QString path) {
    // The path must be spelt as it is stored, with "/" and in the same case, since nothing is
    // converted here as addDatabase does.
    const int index = databases.indexOf(path);
    if (index >= 0) {
        databases.removeAt(index);
    }
    saveSettings();
}

void CAppSettings::loadLangsList() {
    const QString path = resourcesPath + QStringLiteral("languages/lang.cfg");
    qDebug() << "path lang: " + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    // The lists are emptied only once the file is open, so a failed open keeps what was loaded
    // earlier.
    languageNames.clear();
    languageFiles.clear();
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        const QStringList pieces = line.split(',');
        // A line needs exactly one comma: "English,en.txt" adds a name and a file path together,
        // which keeps the two lists parallel. Other lines are skipped, and spaces around the comma
        // are kept.
        if (pieces.size() == 2) {
            languageNames.append(pieces[0]);
            languageFiles.append(resourcesPath + QStringLiteral("languages/") + pieces[1]);
        }
    }
}

QString CAppSettings::getUPDURL() {
    // Without a host the result is empty rather than the bare path, which callers could take for
    // an address.
    return updateHost.isEmpty() ? QString() : updateHost + QStringLiteral("/hxupd2.php");
}

QString CAppSettings::getDOWNLOAD_UPDATE_URL() {
    // The installer is only ever fetched over TLS.
    if (!downloadHost.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        return QString();
    }
    return downloadHost + QStringLiteral("/files/TavrinHoardexSetup.dmg");
}

bool CAppSettings::isFileExists(QString path) {
    // A folder gives false, so removeFileIfExist leaves folders alone.
    return QFileInfo(path).isFile();
}

void CAppSettings::removeFileIfExist(QString path) {
    if (isFileExists(path)) {
        QFile::remove(path);
    }
}
