/*
 * Drives the Dropbox client through waits that still deliver events, guarded by timers that end in
 * connectError. init creates the client and wires its signals to the slots here; without a client,
 * the calls that need it return early. Signing in, signing out and removing a file each finish
 * with a fresh listing through getDataListCheckSuccess. A refused token arrives in requestToken,
 * and the login link then goes out by signal. Downloaded bytes pass through getData into the
 * package reader, whose answer decides whether the transfer goes on.
 */
#include "sync/CDropBoxManager.h"

#include "database/CDataFile.h"
#include "platform/DesktopServices.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "sync/DropboxEndpoints.h"
#include "sync/QDropbox.h"
#include "sync/QDropboxFile.h"
#include "widgets/CInfoDlgWin.h"

#include <QEventLoop>
#include <QWidget>

namespace {

// One flag for the whole process, not one per manager, as its setter and reader are static.
// Reading it with reset set to true uses it up, so one cancellation is reported once.
bool g_loginWasCanceled = false;

} // namespace

void CDropBoxManager::setWasLoginCanceled(bool canceled) {
    g_loginWasCanceled = canceled;
}

bool CDropBoxManager::wasLoginCanceled(bool reset) {
    const bool value = g_loginWasCanceled;
    if (reset) {
        g_loginWasCanceled = false;
    }
    return value;
}

CDropBoxManager::CDropBoxManager(QObject* parent) : QObject(parent), parentObject(parent) {
    connect(&timeoutTimer, &QTimer::timeout, this, &CDropBoxManager::connectError);
    timeoutTimer.setSingleShot(true);
}

CDropBoxManager::~CDropBoxManager() = default;

QString CDropBoxManager::tr_(const QString& text) const {
    return dataFile ? StaticTranslate::t(text) : text;
}

void CDropBoxManager::setGuardTimes(int listMs, int transferMs) {
    listGuardMs = listMs;
    transferGuardMs = transferMs;
    // The download limit is held by the remote file, so a change after init must be passed on;
    // before init the stored value waits for the file to be created.
    if (dropboxFile) {
        dropboxFile->setDownloadTimeLimit(transferGuardMs);
    }
}

void CDropBoxManager::setFullDriveQuestion(std::function<bool(const QString&, const QString&)> ask) {
    askFull = std::move(ask);
}

void CDropBoxManager::init(CDataFile* dat) {
    if (!dat) {
        return;
    }
    dataFile = dat;
    const sDropboxEndpoints endpoints = sDropboxEndpoints::fromSettings(dat->settings);
    dropbox = new QDropbox(endpoints.appKey, endpoints.appSecret, QDropbox::SignPlainText, endpoints.apiHost, this);
    dropbox->setEndpoints(endpoints);
    dropboxFile = new QDropboxFile(dropbox, this);
    // A package download has this long in all, however its bytes come.
    dropboxFile->setDownloadTimeLimit(transferGuardMs);
    if (dat->settings) {
        dropbox->setToken(dat->settings->dropboxToken);
        dropbox->setTokenSecret(dat->settings->dropboxTokenSecret);
    }
    // The names cross over here: the client's tokenExpired starts a token request, and its
    // requestTokenFinished runs the slot called tokenExpired, which sends out the login link.
    connect(dropbox, &QDropbox::tokenExpired, this, &CDropBoxManager::requestToken);
    connect(dropbox, &QDropbox::requestTokenFinished, this, &CDropBoxManager::tokenExpired);
    connect(dropbox, &QDropbox::metadataReceived, this, &CDropBoxManager::connectDropBox);
    connect(dropboxFile, &QDropboxFile::getData, this, &CDropBoxManager::getData);
    connect(dropboxFile, &QDropboxFile::error, this, &CDropBoxManager::connectError);
    connect(dropboxFile, &QDropboxFile::progressDropboxFile, this, &CDropBoxManager::progressDropBoxManager);
}

// Tokens are kept by the settings object, which writes them to the
// credential store, never into the settings file.
void CDropBoxManager::storeTokens(const QString& token, const QString& secret) {
    if (!dataFile || !dataFile->settings) {
        return;
    }
    dataFile->settings->dropboxToken = token;
    dataFile->settings->dropboxTokenSecret = secret;
    dataFile->settings->saveSettings();
}

QString CDropBoxManager::getLink() {
    return dropbox ? dropbox->authorizeLink().toString() : QString();
}

void CDropBoxManager::openBrowserLink() {
    if (dropbox) {
        hxplatform::openUrl(dropbox->authorizeLink());
    }
}

bool CDropBoxManager::requestAccessToken(QString code, bool wait) {
    if (!dataFile || !dropbox) {
        return false;
    }
    // A timer of its own, because a login can happen inside a listing's wait, while timeoutTimer
    // is counting for that listing.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, &CDropBoxManager::connectError);
    guard.start(listGuardMs);
    const bool ok = dropbox->requestAccessTokenAndWait(code, wait);
    guard.stop();
    if (ok) {
        storeTokens(dropbox->token(), dropbox->tokenSecret());
        // The listing's result is dropped: the return value speaks only of the token.
        getDataListCheckSuccess(true, nullptr);
    }
    return ok;
}

void CDropBoxManager::logOut() {
    if (!dropbox) {
        return;
    }
    dropbox->logOut();
    // Stored after the client's logOut, so the settings receive the pair the client holds then and
    // not the one from before.
    storeTokens(dropbox->token(), dropbox->tokenSecret());
    dropbox->setNeedLoginRequestIfAuthFailed(true);
    getDataListCheckSuccess(true, nullptr);
}

// Runs at most once per listing: the flag is cleared before the client is asked, and the next
// listing sets it again. Without it, a further expired-token notice would start another request.
// The refused pair is wiped from the settings too, so a later init does not load it again.
void CDropBoxManager::requestToken() {
    if (!loginRequestAllowed || !dropbox) {
        return;
    }
    storeTokens(QString(), QString());
    dropbox->setToken(QString());
    dropbox->setTokenSecret(QString());
    loginRequestAllowed = false;
    dropbox->requestToken(false);
}

void CDropBoxManager::tokenExpired(QString, QString) {
    // Tells the listing that is still waiting that its token was refused, which keeps it from
    // making a second try.
    tokenExpiredSeen = true;
    emit signalTokenExpired(dropbox ? dropbox->authorizeLink().toString() : QString());
    loginRequestAllowed = false;
    progressBase = 0;
}

bool CDropBoxManager::getDataList() {
    return getDataListCheckSuccess(true, nullptr);
}

bool CDropBoxManager::getDataList(bool showEmptyListErrorMsg) {
    return getDataListCheckSuccess(showEmptyListErrorMsg, nullptr);
}

// True does not mean that rows were found. False comes back when a login was cancelled, or when a
// refused token left the list empty and showEmptyListErrorMsg is false. success is written only
// after the loop, so the early returns leave the caller's value as it was.
bool CDropBoxManager::getDataListCheckSuccess(bool showEmptyListErrorMsg, bool* success) {
    loginRequestAllowed = true;
    tokenExpiredSeen = false;
    remoteList.clear();
    emit clear();
    if (!dropbox || dropbox->isAborted()) {
        return true;
    }
    // A login during the wait lists again from inside it; that newer
    // listing's rows stand, and this one ends without its own.
    const int generation = ++listGeneration;
    for (bool keepLoginFlag : {true, false}) {
        // Each try starts the guard afresh. When it runs out, connectError aborts the client, and
        // the check for an abort below ends the listing.
        timeoutTimer.start(listGuardMs);
        const QList<QDropboxFileInfo> entries =
            dropbox->requestListFolderAndWait(syncpackage::remoteFolder(), keepLoginFlag).contents();
        timeoutTimer.stop();
        // If this listing is number 4 and a nested one has made the counter 5, remoteList already
        // holds the newer rows and must not be overwritten.
        if (generation != listGeneration) {
            return true;
        }
        remoteList = entries;
        // A login the user cancelled makes the listing fail; other aborts
        // (a time-out, Cancel) end it quietly.
        if (dropbox->isAborted()) {
            return !wasLoginCanceled(true);
        }
        // A second try helps when the first request after start-up fails,
        // not when the token was refused (that would ask twice to log in).
        if (!remoteList.isEmpty() || tokenExpiredSeen) {
            break;
        }
    }
    if (success) {
        *success = dropbox->getRequestListFolderSuccess();
    }
    if (!remoteList.isEmpty()) {
        // The flag also decides whether rows are sent: with false the entries are only kept in
        // remoteList.
        if (showEmptyListErrorMsg) {
            updateList();
        }
        return true;
    }
    if (!tokenExpiredSeen) {
        return true;
    }
    if (wasLoginCanceled(true) || !showEmptyListErrorMsg) {
        return false;
    }
    emit error(tr_(QStringLiteral("List Empty")));
    return true;
}

void CDropBoxManager::updateList() {
    if (!dataFile) {
        return;
    }
    const QString dateFormat = dataFile->doc.curSettings.dateFormat + QStringLiteral(" hh:mm");
    for (const QDropboxFileInfo& entry : remoteList) {
        // The client has decoded the path already.
        const QString path = entry.getPathDisplay();
        // Other files in the folder get no row, though they stay in remoteList.
        if (!syncpackage::isPackagePath(path)) {
            continue;
        }
        QString name;
        QString id;
        syncpackage::splitPackagePath(path, name, id);
        const QString otherData = entry.getClientModified().toString(dateFormat) + QStringLiteral(", ") +
                                  CDataFile::sizeToUserStr(entry.size()) + QStringLiteral(", ID:") + id;
        const QString current = dataFile->doc.cfuid;
        // A database without an id is never marked as the current one, even if the package's id is
        // empty as well.
        emit addData(path, name, otherData, !current.isEmpty() && id == current);
    }
}

void CDropBoxManager::removePath(QString path) {
    if (!dropboxFile) {
        return;
    }
    dropboxFile->removeFile(path, QStringLiteral("dropbox"));
    // The folder is read again whatever became of the removal, so the rows come from the drive and
    // not from an assumption.
    getDataListCheckSuccess(true, nullptr);
}

void CDropBoxManager::cancelConnect() {
    // Stopped first, so that a cancel is not followed later by the guard's connection error.
    timeoutTimer.stop();
    if (dropbox) {
        dropbox->abortConnection();
    }
    if (dropboxFile) {
        dropboxFile->abortTransfer();
    }
}

// Serves the guard timers and the remote file's error signal alike. Both transfers are aborted
// before the pause, which lets events that follow from the aborts be handled before the message
// goes out.
void CDropBoxManager::connectError() {
    emit progressDropBoxManager(100);
    timeoutTimer.stop();
    if (dropbox) {
        dropbox->abortConnection();
    }
    if (dropboxFile) {
        dropboxFile->abortTransfer();
    }
    pause(100);
    // A download its bounds stopped says which bound it passed.
    const QString why = dropboxFile ? dropboxFile->downloadBoundError() : QString();
    emit error(why.isEmpty() ? tr_(QStringLiteral("Connection ERROR"))
                             : tr_(QStringLiteral("Connection ERROR")) + QLatin1Char('\n') + why);
    // Stopped a second time because whatever ran during the pause or in a receiver of the error
    // signal may have started it.
    timeoutTimer.stop();
}

void CDropBoxManager::connectDropBox(QString) {
    emit enabled();
}

// Waits in a local event loop, so timers, network replies and user input are still handled; other
// slots of this object can run before it returns.
void CDropBoxManager::pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void CDropBoxManager::stopTransfer() {
    if (dropboxFile) {
        dropboxFile->abortTransfer();
    }
}

// The package reader, fed by the remote file as the bytes arrive.
void CDropBoxManager::getData(QByteArray dat) {
    // The first bytes end the wait for an answer; from here the remote file's own time limit
    // bounds the download.
    timeoutTimer.stop();
    // Bytes that still arrive after a stop are dropped, so the reader is not fed again once it has
    // ended the transfer.
    if (!dropboxFile || dropboxFile->aborted) {
        return;
    }
    switch (reader.feed(dat)) {
    case syncpackage::Reader::NeedMore:
        break;
    case syncpackage::Reader::HeadRead:
        // The head is all that is wanted: stop the download, which is no
        // cancellation.
        stopTransfer();
        dropboxFile->aborted = false;
        break;
    case syncpackage::Reader::Corrupted:
        stopTransfer();
        // The flag keeps a damaged package to one message, however often the reader reports it.
        if (!corruptionReported) {
            corruptionReported = true;
            emit error(tr_(QStringLiteral("Data is corrupted!")));
        }
        break;
    case syncpackage::Reader::WriteFailed:
        // Nothing is emitted here for a failed write; this slot only ends the transfer.
        stopTransfer();
        break;
    }
}
