#pragma once
// Application-wide settings, the settings file "hxset.cfg", the known
// databases and the string scrambler.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class CAppStyle;
class CredentialStore;

class CAppSettings : public QObject {
    Q_OBJECT
public:
    // Builds a new object with the defaults; does not read the file. The
    // cloud tokens are kept in the system's credential store.
    explicit CAppSettings(QObject* parent = nullptr);
    // The same, keeping the tokens in the given store (tests hand in a fake).
    CAppSettings(QObject* parent, std::shared_ptr<CredentialStore> credentials);
    ~CAppSettings() override;

    // Members, in the order of the settings object.
    QString localDataPath; // per-user local data folder; filled by getLocalDataPath
    double marginLeft = 0.3; // page margins in inches
    double marginRight = 0.3;
    double marginTop = 0.3;
    double marginBottom = 1.0;
    qint32 marginsVersion = 0; // 1 once the reader has set the margins to their defaults
    bool refreshPreviewTemplates = true;
    bool firstStart = true; // true while no settings file has been read; not stored
    qint32 backupCount = 0; // 0 = backups off
    QString backupFolder; // always "/" separated and ending with "/" after a read
    qint32 windowX = 10;
    qint32 windowY = 20;
    qint32 windowWidth = 1024; // -5 maximised, -7 full screen
    qint32 windowHeight = 650;
    qint32 windowLayout = 3;
    qint32 splitter1Size1 = 100;
    qint32 splitter1Size2 = 600;
    qint32 splitter2Size1 = 300;
    qint32 splitter2Size2 = 300;
    bool savePosition = false;
    bool hideDatabasePath = false;
    qint32 startupState = 2;
    qint32 autoSaveMinutes = 3; // 0 = auto-save off
    qint32 updateCheck = 1; // 1 every day, 2 weekly, 3 monthly, 0 never
    QString language; // one of languageNames; empty = no translation
    QString reservedText;
    QStringList databases; // known databases, "/" separated, unique without regard to case
    QDateTime lastUpdateCheck;
    QStringList keptList;
    QList<QByteArray> keptByteArrays;
    QByteArray keptBytes;
    QMap<QString, QString> valueMap; // small key/value store ("openImage", "saveImage", ...)
    double uiScale = 1.0; // 1 normal, 1.5 large, 2 big
    qint8 copyFilesMode = 0; // 0 ask, 1 copy, 2 shortcut
    QString dropboxToken; // kept in the credential store, never in the file
    QString dropboxTokenSecret;
    std::unique_ptr<CAppStyle> style; // owned
    QString resourcesPath; // ends with "/"
    QString templatesPath; // resourcesPath + "templates/"
    QString imagesPath; // resourcesPath + "images/"
    QStringList languageNames; // parallel to languageFiles
    QStringList languageFiles; // full paths of the translation files
    QString keptText;
    int screenNumber = -1; // screen of the main window; not stored
    qint32 reservedNumber = 0;

    // Hosts of the maker's update service and installer download (scheme and
    // host, no final "/"); not stored. Empty turns the address off.
    QString updateHost;
    QString downloadHost;

    // How long one formula run may take before it is stopped and gives the
    // error result, in milliseconds (0 or less: no limit). Kept in valueMap
    // under formulaTimeLimitKey; the main window hands it to each database.
    static const QString formulaTimeLimitKey;
    static constexpr int defaultFormulaTimeLimit = 250;
    int formulaTimeLimit() const;
    void setFormulaTimeLimit(int ms);

    // Hosts on this computer or its network that outside content (parser
    // scripts, the web pages the program shows) may reach: "host" or
    // "host:port" entries kept in valueMap under scriptLocalHostsKey,
    // separated by commas, semicolons or white space.
    static const QString scriptLocalHostsKey;
    QStringList scriptLocalHosts() const;

    // The folder a backup or restore folder chooser opens in: the backup
    // folder when it exists, else the user's documents folder, or the home
    // folder where there is none (never the working folder, which may be
    // the program's own).
    QString backupStartFolder() const;
    // The folders the Backup Manager lists backups from: the backup folder,
    // then the folder of the last backup made elsewhere (kept in valueMap
    // under lastBackupFolderKey). Each ends with "/".
    QStringList backupFolders() const;
    // Keeps `folder` as the folder of the last backup made by hand.
    void rememberBackupFolder(const QString& folder);
    static const QString lastBackupFolderKey;

    // Reads "hxset.cfg" from the local data folder. A missing file or a
    // wrong head leaves the defaults; a file cut short keeps the values of
    // every field it does not hold. Returns true when a settings file was
    // read; false when it is missing, unreadable or not a settings file
    // (errorString() then says why).
    bool loadSettings();
    // Writes "hxset.cfg" atomically (temporary file, flush, rename). Returns
    // false and keeps the old file when the write fails; errorString() then
    // names the file and the reason.
    bool saveSettings();
    QString errorString() const { return m_error; }

    QString getLocalDataPath();
    void initLocalDataPath();
    static QString getDefaultDocFolder(QString unused = QString());
    bool getDefaultFolder(QString& folder);

    // Adds the databases found in a folder (without saving).
    void findDatabases(QString folder);
    // Appends a database path ("\" turned into "/") unless it names an
    // existing folder or is already listed (compared without regard to
    // case); saves when asked to.
    void addDatabase(QString path, bool save);
    // Removes the first entry equal to the path (case-sensitive) and saves.
    void removeDatabase(QString path);

    void loadLangsList();

    // "/hxupd2.php" on updateHost; empty without a host.
    QString getUPDURL();
    // "/files/TavrinHoardexSetup.dmg" on downloadHost; empty unless that host
    // is reached over https.
    QString getDOWNLOAD_UPDATE_URL();

    // True when the path exists and is a file.
    static bool isFileExists(QString path);
    // Removes the file when there is one; a failed removal is ignored.
    static void removeFileIfExist(QString path);

    // RC4 in place over length bytes of data; keyLength must be at least 1.
    void prepareStr(char* data, unsigned length, char* key, unsigned keyLength);
    // Replaces text by its scrambled form (letters a-p/A-P). Texts longer
    // than maxScrambleLength characters are refused (false, text unchanged).
    bool eString(QString& text, QString key);
    // Replaces a scrambled text by the text it was made from; false when it
    // is not a valid scrambled text for the key.
    bool dString(QString& text, QString key);
    // MD5 of the UTF-8 bytes as 32 lower-case hex digits.
    static QString generateHash(QString text);

    static constexpr int maxScrambleLength = 2046; // characters eString accepts
    static constexpr int maxScrambledLength = 8192; // letters dString accepts

    // Where the settings file lives: the local data folder + "/hxset.cfg".
    QString settingsFilePath();

    // The values the scrambler works with; stored texts decode only with
    // the values they were made with.
    struct sScramblerKeys {
        QByteArray defaultKey; // 26 bytes, used when the caller's key is empty
        QByteArray keyFiller; // 16 capital letters, pad keys shorter than 16
        QString emptyMarker; // stands in for an empty text
    };
    static const sScramblerKeys& scramblerKeys();
    static void setScramblerKeys(const sScramblerKeys& keys);

private:
    struct sReadResult;
    static QString defaultBackupFolder();
    void setDefaultMargins();
    // The defaults a new object and a damaged file share.
    void setSharedDefaults();
    void setDefaultsAfterDamage();
    void readTokensFromStore();
    void storeTokens();
    QByteArray prepareKey(const QString& key) const;

    std::shared_ptr<CredentialStore> m_credentials;
    QString m_storedToken; // what the credential store is known to hold
    QString m_storedTokenSecret;
    QString m_error;
};
