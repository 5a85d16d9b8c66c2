// Reading and writing the settings file "hxset.cfg".
//
// The file is positional: QDataStream version 12, 38 fields in a fixed
// order, no keys. Fields added by later releases sit at the end, so a file
// of an older release simply ends early; every field it does not hold keeps
// the value the object already has.
#include "platform/CredentialStore.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <new>

namespace {

constexpr int kStreamVersion = 12;
const QString kHead = QStringLiteral("HXSET");
const QString kTokenKey = QStringLiteral("dropboxToken");
const QString kTokenSecretKey = QStringLiteral("dropboxTokenSecret");

// Reads one field after the other. Once a field cannot be read whole (the
// file ends inside it or before it), nothing further is read and the
// targets of the failed and later fields are left untouched. Lists are read
// element by element without reserving their stated count, so a damaged
// count costs no more memory than the file holds.
class FieldReader {
public:
    explicit FieldReader(QDataStream& stream) : m_s(stream) {}

    // False once a field failed or the file has ended.
    bool more() const { return m_ok && !m_s.atEnd(); }

    template <typename T>
    bool read(T& target) {
        if (!more()) {
            return false;
        }
        T value{};
        m_s >> value;
        return take(std::move(value), target);
    }

    // Appends the elements read to target, also those before a failure.
    bool readStringListInto(QStringList& target) {
        quint32 count = 0;
        if (!read(count)) {
            return false;
        }
        for (quint32 i = 0; i < count; ++i) {
            QString element;
            m_s >> element;
            if (!ok()) {
                return false;
            }
            target.append(element);
        }
        return true;
    }

    bool read(QStringList& target) {
        QStringList list;
        return readStringListInto(list) && assign(std::move(list), target);
    }

    bool read(QList<QByteArray>& target) {
        quint32 count = 0;
        if (!read(count)) {
            return false;
        }
        QList<QByteArray> list;
        for (quint32 i = 0; i < count; ++i) {
            QByteArray element;
            m_s >> element;
            if (!ok()) {
                return false;
            }
            list.append(element);
        }
        return assign(std::move(list), target);
    }

    bool read(QMap<QString, QString>& target) {
        quint32 count = 0;
        if (!read(count)) {
            return false;
        }
        QMap<QString, QString> map;
        for (quint32 i = 0; i < count; ++i) {
            QString key;
            QString value;
            m_s >> key >> value;
            if (!ok()) {
                return false;
            }
            map.insert(key, value);
        }
        return assign(std::move(map), target);
    }

private:
    bool ok() {
        if (m_s.status() != QDataStream::Ok) {
            m_ok = false;
        }
        return m_ok;
    }
    template <typename T>
    bool take(T&& value, T& target) {
        return ok() && assign(std::move(value), target);
    }
    template <typename T>
    static bool assign(T&& value, T& target) {
        target = std::move(value);
        return true;
    }

    QDataStream& m_s;
    bool m_ok = true;
};

QString normalisedFolder(QString folder) {
    folder.replace('\\', '/');
    if (!folder.endsWith('/')) {
        folder += '/';
    }
    return folder;
}

} // namespace

QString CAppSettings::settingsFilePath() {
    QString path = getLocalDataPath() + QStringLiteral("/hxset.cfg");
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

void CAppSettings::setDefaultsAfterDamage() {
    if (style) {
        style->currentTheme = 0;
    }
    setSharedDefaults();
    startupState = 0;
    keptList.clear();
    keptByteArrays.clear();
    keptBytes.clear();
}

bool CAppSettings::loadSettings() {
    m_error.clear();
    const QString path = settingsFilePath();
    QStringList storedDatabases;
    QString fileToken;
    QString fileTokenSecret;
    bool read = false;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = path + QStringLiteral(": ") + file.errorString();
    } else {
        firstStart = false;
        QDataStream in(&file);
        in.setVersion(kStreamVersion);
        FieldReader r(in);
        QString head;
        if (!r.read(head) || head != kHead) {
            m_error = path + QStringLiteral(": not a settings file");
        } else {
            read = true;
            databases.clear();
            keptList.clear();
            try {
                qint32 theme = 0;
                r.read(reservedText);
                r.read(backupFolder);
                r.read(language);
                if (r.read(theme) && style) {
                    style->currentTheme = theme;
                }
                r.read(savePosition);
                r.read(windowX);
                r.read(windowY);
                r.read(windowWidth);
                r.read(windowHeight);
                r.read(autoSaveMinutes);
                r.read(backupCount);
                r.read(windowLayout);
                r.read(splitter1Size1);
                r.read(splitter1Size2);
                r.read(splitter2Size1);
                r.read(splitter2Size2);
                r.read(startupState);
                if (r.more()) {
                    r.readStringListInto(storedDatabases);
                }
                r.read(lastUpdateCheck);
                r.read(updateCheck);
                r.read(keptList);
                r.read(keptByteArrays);
                r.read(keptBytes);
                r.read(valueMap);
                r.read(hideDatabasePath);
                r.read(fileToken);
                r.read(fileTokenSecret);
                r.read(uiScale);
                r.read(copyFilesMode);
                r.read(marginLeft);
                r.read(marginRight);
                r.read(marginTop);
                r.read(marginBottom);
                r.read(keptText);
                r.read(marginsVersion);
                r.read(reservedNumber);
                r.read(refreshPreviewTemplates);
                if (marginsVersion < 1) {
                    setDefaultMargins();
                    marginsVersion = 1;
                }
            } catch (const std::bad_alloc&) {
                qWarning("CAppSettings::loadSettings: %s is damaged; using defaults", qPrintable(path));
                setDefaultsAfterDamage();
            }
        }
        file.close();
    }

    backupFolder = normalisedFolder(backupFolder);
    if (style) {
        // The theme in effect belongs to the open database, not to the settings.
        style->setGlobalStyle(0);
    }
    for (int i = 0; i < languageNames.size(); ++i) {
        if (languageNames[i] == language) {
            StaticTranslate::setLang(languageFiles.value(i));
        }
    }
    databases.clear();
    for (QString db : qAsConst(storedDatabases)) {
        db.replace('\\', '/');
        if (!databases.contains(db, Qt::CaseInsensitive)) {
            databases.append(db);
        }
    }

    readTokensFromStore();
    if (!fileToken.isEmpty() || !fileTokenSecret.isEmpty()) {
        // An older release kept the tokens in this file: move them into the
        // credential store and rewrite the file at once without them.
        if (!fileToken.isEmpty()) {
            dropboxToken = fileToken;
        }
        if (!fileTokenSecret.isEmpty()) {
            dropboxTokenSecret = fileTokenSecret;
        }
        qDebug("CAppSettings::loadSettings: moving the cloud tokens into the credential store");
        const QString error = m_error;
        saveSettings();
        m_error = error;
    }
    return read;
}

bool CAppSettings::saveSettings() {
    m_error.clear();
    const QString folder = getLocalDataPath();
    if (!QDir(folder).exists()) {
        firstStart = true;
        if (!QDir().mkpath(folder)) {
            m_error = folder + QStringLiteral(": cannot create the folder");
            return false;
        }
    }
    const QString path = settingsFilePath();
    const bool exists = QFile::exists(path);
    qDebug() << QStringLiteral("f.exists()  ") + (exists ? QStringLiteral("true") : QStringLiteral("false"));
    if (!exists) {
        firstStart = true;
    }
    storeTokens();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QDataStream out(&file);
    out.setVersion(kStreamVersion);
    // The token fields stay in the format but never hold the tokens.
    const QString noToken = QStringLiteral("");
    out << kHead << reservedText << backupFolder << language << qint32(style ? style->currentTheme : 0) << savePosition
        << windowX << windowY << windowWidth << windowHeight << autoSaveMinutes << backupCount << windowLayout
        << splitter1Size1 << splitter1Size2 << splitter2Size1 << splitter2Size2 << startupState << databases
        << lastUpdateCheck << updateCheck << keptList << keptByteArrays << keptBytes << valueMap << hideDatabasePath
        << noToken << noToken << uiScale << copyFilesMode << marginLeft << marginRight << marginTop << marginBottom
        << keptText << marginsVersion << reservedNumber << refreshPreviewTemplates;
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        m_error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    if (!file.commit()) {
        m_error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

void CAppSettings::readTokensFromStore() {
    m_credentials->read(kTokenKey, dropboxToken);
    m_credentials->read(kTokenSecretKey, dropboxTokenSecret);
    m_storedToken = dropboxToken;
    m_storedTokenSecret = dropboxTokenSecret;
}

void CAppSettings::storeTokens() {
    // Only changes go to the store: a system store may ask the user.
    if (dropboxToken != m_storedToken && m_credentials->write(kTokenKey, dropboxToken)) {
        m_storedToken = dropboxToken;
    }
    if (dropboxTokenSecret != m_storedTokenSecret && m_credentials->write(kTokenSecretKey, dropboxTokenSecret)) {
        m_storedTokenSecret = dropboxTokenSecret;
    }
}
