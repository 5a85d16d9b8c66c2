// Upload of the open database as one sync package.
#include "sync/CDropBoxManager.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "sync/QDropbox.h"
#include "sync/QDropboxFile.h"
#include "widgets/CInfoDlgWin.h"

#include <QDir>
#include <QLocale>
#include <QWidget>
#include <cmath>

void CDropBoxManager::msterSyncCyrBDReg() {
    loginRequestAllowed = false;
    requestAccessToken(authCode, true);
    msterSyncCyrBD();
}

// True when the cloud folder answered with its own metadata (not an error).
bool CDropBoxManager::checkRemoteFolder(QTimer&) {
    const QDropboxFileInfo folder = dropbox->requestMetadataAndWait(syncpackage::remoteFolder(), true);
    return folder.isValid() && !folder.hasKey(QStringLiteral("error_summary")) &&
           !folder.hasKey(QStringLiteral("error"));
}

bool CDropBoxManager::askSpace(qint64 needed, QString& freeText, QString& neededText) {
    const QDropboxAccount account = dropbox->requestAccountInfoAndWait();
    const quint64 allocated = account.getAllocatedSpace();
    const quint64 used = account.getUsedSpace();
    const double mib = 1.0 / 1048576.0;
    const quint64 freeBytes = double(allocated) * mib - double(used) * mib > 0 ? allocated - used : 0;
    freeText = CDataFile::sizeToUserStr(freeBytes);
    neededText = CDataFile::sizeToUserStr(quint64(needed));
    // No figures (the account request failed) ask nothing.
    if (freeBytes == 0 || freeBytes > quint64(needed)) {
        return true;
    }
    const QString title = tr_(QStringLiteral("Dropbox is full"));
    const QString text = title + QStringLiteral("\n") + tr_(QStringLiteral("Free")) + QStringLiteral(": ") + freeText +
                         QStringLiteral("\n") + tr_(QStringLiteral("DB size")) + QStringLiteral(": ") + neededText +
                         QStringLiteral("\nDo you want to continue?");
    if (askFull) {
        return askFull(title, text);
    }
    return CInfoDlgWin::showAskMessageBox(title, text, dataFile->settings, qobject_cast<QWidget*>(parentObject)) == 0;
}

// Sends one piece of the upload session; false when the service refused it
// or the transfer was stopped.
bool CDropBoxManager::sendPiece(QByteArray& piece) {
    dropboxFile->write(piece);
    piece.clear();
    return dropboxFile->flush();
}

void CDropBoxManager::msterSyncCyrBD() {
    progressBase = progressStart = progressTarget = 0;
    loginRequestAllowed = true;
    tokenExpiredSeen = false;
    if (!dataFile || !dropbox || !dropboxFile) {
        return;
    }
    const QString dbPath = dataFile->getCFilePath() + QLatin1Char('/') + dataFile->getCFileName();
    const QList<QFileInfo> files =
        search(dataFile->getCFilePath() + QLatin1Char('/') + QFileInfo(dataFile->getCFileName()).baseName());
    const syncpackage::Writer writer(dbPath, files);
    // A package holding a file over the reader's limit could be uploaded
    // but never installed: refused before anything is sent.
    const QString tooLarge = writer.fileOverLimit();
    if (!tooLarge.isEmpty()) {
        emit error(tr_(QStringLiteral("%1 is larger than the %2 bytes a sync package can hold: nothing was uploaded."))
                       .arg(QDir::toNativeSeparators(tooLarge),
                            QLocale(QLocale::English).toString(qlonglong(syncpackage::maxFieldLength))));
        return;
    }
    emit progressDropBoxManager(0);
    pause(150);
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, &CDropBoxManager::connectError);
    guard.start(transferGuardMs);
    const QDropboxFileInfo first = dropbox->requestMetadataAndWait(syncpackage::remoteFolder(), true);
    if (!first.isValid()) {
        // A missing or refused token has started the login prompt by now,
        // and a time-out or Cancel has had its say; any other failure (no
        // network, a refused login request) is told here.
        guard.stop();
        loginRequestAllowed = false;
        if (!tokenExpiredSeen && !dropbox->isAborted()) {
            const QString why = dropbox->errorString();
            emit error(why.isEmpty() ? tr_(QStringLiteral("Connection ERROR"))
                                     : tr_(QStringLiteral("Connection ERROR")) + QLatin1Char('\n') + why);
        }
        return;
    }
    if (dropbox->bearerText().isEmpty()) {
        return;
    }
    emit progressDropBoxManager(0.01);
    pause(150);
    if (!checkRemoteFolder(guard) && !dropboxFile->createFolder(QLatin1Char('/') + syncpackage::remoteFolder())) {
        emit error(tr_(QStringLiteral("Can't create working directory...")));
    }
    guard.stop();
    if (dropbox->isAborted()) {
        return;
    }

    const QString target = syncpackage::packagePath(dataFile->getCFileName(), dataFile->doc.docName, dataFile->doc.cfuid);
    dropboxFile->useUploadSession = true;
    dropboxFile->setFilename(target);
    if (!dropboxFile->open(QIODevice::WriteOnly)) {
        emit error(tr_(QStringLiteral("Connection ERROR")));
        return;
    }
    QByteArray piece;
    QString readError;
    if (!writer.headPiece(piece, readError)) {
        emit error(tr_(QStringLiteral("Open DB ERROR")));
        return;
    }
    const qint64 needed = qint64(double(writer.contentSize()) * 1.04) + 1048576;
    QString freeText;
    QString neededText;
    if (!askSpace(needed, freeText, neededText)) {
        return;
    }
    emit setAdvString(tr_(QStringLiteral("Free")) + QStringLiteral(": ") + freeText + QStringLiteral(" / ") +
                      tr_(QStringLiteral("DB size")) + QStringLiteral(": ") + neededText);
    connect(dropboxFile, &QDropboxFile::progressDropboxFile, this, &CDropBoxManager::calcProgressUpload,
            Qt::UniqueConnection);
    const int sent = uploadPieces(writer);
    disconnect(dropboxFile, &QDropboxFile::progressDropboxFile, this, &CDropBoxManager::calcProgressUpload);
    if (dropboxFile->aborted) {
        return; // cancelled: nothing more to say
    }
    emit progressDropBoxManager(100);
    if (sent == 1 && dropboxFile->getWriteSuccess()) {
        emit complite(tr_(QStringLiteral("Synchronization successful")));
    } else if (sent != 2) {
        emit error(tr_(QStringLiteral("Synchronization failed")));
    }
    loginRequestAllowed = false;
}

// Sends the pieces and commits the session. Every piece and the finish are
// checked: a refused one ends the upload without a commit, so an earlier
// package of the same name stays whole. Returns 1 when the package was
// committed, 2 when a file could not be read (already reported), 0 when the
// service refused a piece or the finish.
int CDropBoxManager::uploadPieces(const syncpackage::Writer& writer) {
    QByteArray piece;
    QString readError;
    writer.headPiece(piece, readError);
    progressTarget = 10;
    if (!sendPiece(piece)) {
        return 0;
    }
    const int n = qMax(1, writer.entryCount());
    const double step = 90.0 / n;
    progressBase = 10;
    emit progressDropBoxManager(10);
    progressStart = 10;
    progressTarget = 100;
    double share = 10;
    for (int i = 0; i < writer.entryCount(); ++i) {
        if (!writer.appendEntry(i, piece, readError)) {
            emit error(tr_(QStringLiteral("Open DB ERROR")));
            return 2;
        }
        share += step;
        if (piece.size() > syncpackage::pieceSize) {
            progressTarget = share;
            if (!sendPiece(piece)) {
                return 0;
            }
            progressBase = progressStart = share;
        }
        if (dropboxFile->aborted) {
            return 0;
        }
    }
    if (!piece.isEmpty() && !sendPiece(piece)) {
        return 0;
    }
    dropboxFile->closeSending(QStringLiteral("dropbox"), dropboxFile->filename());
    return dropboxFile->closeSucceeded() ? 1 : 0;
}

void CDropBoxManager::calcProgressUpload(double val) {
    if (std::isnan(val) || val == 0 || progressBase < 0 || progressStart < 0) {
        return;
    }
    const double contribution = progressTarget == 0 ? val : val * (progressTarget - progressStart) / 100.0;
    const double total = progressBase + contribution;
    if (total > 0 && total < 100) {
        emit progressDropBoxManager(total);
    }
}
