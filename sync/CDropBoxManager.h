#pragma once
// The program's work with the user's cloud drive: signing in with a pasted
// authorisation code, listing the sync packages of the "Hoardex" folder,
// uploading the open database as a package, and downloading a package and
// installing it beside (or over) a known database. It reports to its user
// interface only through signals.

#include "sync/QDropboxFileInfo.h"
#include "sync/SyncInstall.h"
#include "sync/SyncPackage.h"

#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <functional>

class CAppSettings;
class CDataFile;
class QDropbox;
class QDropboxFile;

class CDropBoxManager : public QObject {
    Q_OBJECT
public:
    explicit CDropBoxManager(QObject* parent = nullptr);
    ~CDropBoxManager() override;

    // Creates a new client and remote file for the open database (nothing
    // when dat is null); the hosts and the application come from its
    // settings, the token from the credential store through them.
    Q_INVOKABLE void init(CDataFile* dat);

    QString getCodeTokenObtain() const { return authCode; }
    void setCodeTokenObtain(const QString& code) { authCode = code; }
    QDropbox* getPDropBox() const { return dropbox; }
    QDropboxFile* getDropBoxFile() const { return dropboxFile; }
    // While clear, the client's expired-token notices start no token request.
    void setLoginRequestAllowed(bool allowed) { loginRequestAllowed = allowed; }

    // Login.
    Q_INVOKABLE QString getLink();
    Q_INVOKABLE void openBrowserLink();
    // Exchanges a pasted code for a token, keeps it and lists the folder.
    // True when the service gave a token.
    Q_INVOKABLE bool requestAccessToken(QString code, bool wait = true);
    Q_INVOKABLE void logOut();

    // Listing; the rows come through addData.
    Q_INVOKABLE bool getDataList();
    Q_INVOKABLE bool getDataList(bool showEmptyListErrorMsg);
    Q_INVOKABLE bool getDataListCheckSuccess(bool showEmptyListErrorMsg, bool* success);
    Q_INVOKABLE void removePath(QString path);
    QList<QDropboxFileInfo> remoteEntries() const { return remoteList; }

    // Upload of the open database.
    Q_INVOKABLE void msterSyncCyrBD();
    Q_INVOKABLE void msterSyncCyrBDReg();

    // Download and install.
    Q_INVOKABLE bool sync(QString path);
    Q_INVOKABLE bool syncNewDB(QString path, QString dbName, QString foolPath = QString(), bool bUpgradeFile = false);

    void pause(int ms);
    static QList<QFileInfo> search(const QString& path) { return syncpackage::search(path); }

    // How long the listing and token waits (1,500,000 ms) and the folder
    // checks and package downloads (6,000,000 ms, from the request to the
    // last byte) may last; tests shorten them.
    void setGuardTimes(int listMs, int transferMs);
    // Asks whether to upload to a drive that looks full; the default shows
    // the program's question box. Returns true for Yes.
    void setFullDriveQuestion(std::function<bool(const QString& title, const QString& text)> ask);

    // Tests make a step of an install fail: the hook gets the step's name
    // ("back up database", "move images aside", "replace database", ...) and
    // returns true to fail it.
    void setFailStep(std::function<bool(const QString& step)> hook) { failStep = std::move(hook); }
    // Tests stop an install after the step for which the hook returns true,
    // as if the program were killed there: nothing more is done, not even a
    // clean-up, and syncNewDB returns false.
    void setStopAfterStep(std::function<bool(const QString& step)> hook) { stopAfterStep = std::move(hook); }

    // Finishes or undoes an install over a known database that was cut
    // short, as its journal in the settings folder and its work folder say,
    // and saves the known list when it changed. Runs at start and before each
    // sync. A journal that leads to no work folder of its install is set
    // aside with a warning and nothing is touched. True when none was pending,
    // it was set aside or set right; false when the earlier database could
    // not be put back: kept then names the work folder that holds it, and the
    // journal stays for the next try.
    static bool finishCutInstall(CAppSettings* settings, QString* kept = nullptr);

    // The flag of a cancelled login prompt (kept for the cloud dialog).
    static void setWasLoginCanceled(bool canceled);
    static bool wasLoginCanceled(bool reset);

signals:
    void clear();
    void addData(QString path, QString name, QString otherData, bool isCurDb);
    void signalTokenExpired(QString link);
    void error(QString mes);
    void requestPath(QString dbName, QString fileName, bool bUpgradeFile = false);
    void openDoc(QString path);
    void addDB(QString path);
    void complite(QString message);
    void progressDropBoxManager(double val);
    void setAdvString(QString str);
    void setProgresTitle(QString title);
    void lock();
    void enabled();

public slots:
    void requestToken();
    void tokenExpired(QString k, QString s);
    void cancelConnect();
    void connectError();
    void connectDropBox(QString);
    void getData(QByteArray dat);
    void setBaseSize(qlonglong size) { baseSize = size; }
    void calcProgressUpload(double val);
    void calcProgressDownloadBase(double val);
    void calcProgressDownloadPacket(double val);
    void calcProgressCopy(double) {}

private:
    QString tr_(const QString& text) const;
    void storeTokens(const QString& token, const QString& secret);
    void updateList();
    bool checkRemoteFolder(QTimer& guard);
    int uploadPieces(const syncpackage::Writer& writer);
    bool sendPiece(QByteArray& piece);
    bool askSpace(qint64 needed, QString& freeText, QString& neededText);
    void stopTransfer();
    bool step(const QString& name, const std::function<bool()>& operation);
    QString journalFile() const;
    bool note(const syncinstall::Plan& plan, syncinstall::Phase phase, const QString& stepName);
    bool fail(const syncinstall::Plan& plan, syncinstall::Phase phase, const QString& message = QString());
    bool install(const syncinstall::Plan& plan, const QString& replaced);

    QString authCode;
    QObject* parentObject = nullptr;
    bool loginRequestAllowed = true;
    bool headOnly = false;
    QString remotePath;
    QString workName;
    double progressBase = 0;
    double progressStart = 0;
    double progressTarget = 0;
    qint64 baseSize = 0;
    QTimer timeoutTimer;
    bool tokenExpiredSeen = false;
    QString openAfterSync;
    QDropbox* dropbox = nullptr;
    QDropboxFile* dropboxFile = nullptr;
    CDataFile* dataFile = nullptr;
    QList<QDropboxFileInfo> remoteList;
    bool pathRequested = false;
    syncpackage::Reader reader;
    QString packageDbFileName;
    bool corruptionReported = false;
    int listGuardMs = 1500000;
    int listGeneration = 0; // counts listings, which may nest
    int transferGuardMs = 6000000;
    std::function<bool(const QString&, const QString&)> askFull;
    std::function<bool(const QString&)> failStep;
    std::function<bool(const QString&)> stopAfterStep;
    bool halted = false; // stopped by stopAfterStep
};
