#pragma once
// A QIODevice over one file in the cloud drive. Reading downloads the file
// (the content arrives through getData); writing collects a piece in memory,
// flush() sends it as the next piece of an upload session and close(root,
// path) commits the session under a path. Every transfer waits in a local
// event loop until its reply has been handled or abortTransfer() was called;
// the file sets no time-out of its own.

#include "platform/NetworkAccess.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPointer>
#include <QUrl>

class DownloadManager;
class QDropbox;
class QDropboxFileInfo;
class QEventLoop;
class QNetworkReply;

class QDropboxFile : public QIODevice {
    Q_OBJECT
public:
    explicit QDropboxFile(QObject* parent = nullptr);
    QDropboxFile(QDropbox* api, QObject* parent = nullptr);
    QDropboxFile(QString filename, QDropbox* api, QObject* parent = nullptr);
    ~QDropboxFile() override;

    // Set by the caller: flush sends session pieces; downloads pass bytes on
    // as they arrive; a transfer was stopped.
    bool useUploadSession = false;
    bool streamDownload = false;
    bool aborted = false;

    QString filename() const { return _filename; }
    void setFilename(const QString& name) { _filename = name; }
    QDropbox* api() const { return _api; }
    void setApi(QDropbox* api) { _api = api; }
    qint64 flushThreshold() const { return _flushThreshold; }
    void setFlushThreshold(qint64 threshold) { _flushThreshold = threshold < 0 ? 0 : threshold; }
    bool overwrite() const { return _overwrite; }
    void setOverwrite(bool on) { _overwrite = on; }
    // False once a reply reported that the drive is full.
    bool getWriteSuccess() const { return writeSuccess; }
    QString getUploadID() const { return uploadId; }
    // Bytes the running upload session has accepted so far.
    quint64 getSessionOffset() const { return sessionOffset; }
    // Bytes written and not yet sent.
    int pendingBytes() const { return buffer.size(); }
    // HTTP status of the last write reply (0 when there was none).
    int lastStatus() const { return _lastStatus; }
    // Whether the last close(root, path) committed the upload.
    bool closeSucceeded() const { return _lastCloseOk; }
    bool isMode(QIODevice::OpenMode flags) const { return (openMode() & flags) == flags; }
    // How long a download may take from its request to its last byte (0:
    // the bound of its kind of reply); the time is not extended by bytes
    // that trickle in.
    void setDownloadTimeLimit(int ms) { _downloadTimeLimitMs = ms; }
    // How long sending one piece of an upload may take, its answer included
    // (0: the bound of a cloud file).
    void setUploadTimeLimit(int ms) { _uploadTimeLimitMs = ms; }
    // Why the last download was stopped by its bounds ("" when it was not).
    QString downloadBoundError() const { return _downloadBoundError; }

    bool isSequential() const override { return true; }
    bool open(QIODevice::OpenMode mode) override;
    qint64 pos() const override { return position; }
    bool seek(qint64 offset) override;
    bool reset() override;
    using QIODevice::close;

    // Downloads path (the content comes through getData); always true.
    bool getFileContent(QString path);
    // Sends the buffer: the next session piece, or the whole file in one
    // request. True when the service accepted it (a 2xx answer).
    bool flush(bool unused = false);
    bool putChunked(bool unused = false);
    // Commits the session under path ("/" put in front); root is not used.
    bool putChunkedEnd(QString root, QString path);
    void close(QString root, QString path);
    void closeSending(QString root, QString path) { close(std::move(root), std::move(path)); }
    bool putFile();
    // True unless the service answers with an error status (an existing
    // folder answers 409, which is no error here).
    bool removeFile(QString path, QString root = QString());
    bool createFolder(QString path, QString root = QString());
    void abortTransfer();

    QDropboxFileInfo* metadata();
    bool hasChanged();
    QList<QDropboxFileInfo> revisions(int max = 10);

signals:
    void getData(QByteArray dat);
    void progressDropboxFile(double val);
    void progressByte(double val);
    void error();
    void cleanupNetworkReply(QNetworkReply* reply);

public slots:
    void networkRequestFinished(QNetworkReply* rply);
    void clacProgress(qint64 bytes, qint64 bytesTotal);
    void slotReadyRead();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 len) override;
    bool event(QEvent* event) override;

private:
    void init();
    QString credential() const;
    QUrl contentUrl(const QString& pathAndArg, const QString& argJson) const;
    QUrl apiUrl(const QString& path) const;
    // A request of the API (bound as a cloud API answer) or, with `piece`, a
    // piece of an upload (its answer as small, the time an upload's).
    QNetworkReply* post(const QUrl& url, const QByteArray& body, const QByteArray& contentType, bool piece = false);
    void waitForWrite();
    bool sendPiece(const QUrl& url);
    void writeHandler(QNetworkReply* reply);
    void readHandler(QNetworkReply* reply);
    void refreshMetadata();
    void downloadBytes(QByteArray bytes);

    hxplatform::NetworkAccess _manager;
    QNetworkReply* currentReply = nullptr;
    QByteArray buffer;
    QString _filename;
    QString uploadId;
    QString sessionId;
    quint64 sessionOffset = 0;
    bool writeSuccess = true;
    QDropbox* _api = nullptr;
    int waitMode = 0;
    QEventLoop* eventLoop = nullptr;
    int lastErrorCode = 0;
    qint64 _flushThreshold = 1024;
    bool _overwrite = true;
    qint64 position = 0;
    QDropboxFileInfo* _metadata = nullptr;

    int _lastStatus = 0; // HTTP status of the last write reply
    bool _networkFailed = false; // the last write reply had no answer
    QPointer<QEventLoop> _downloadLoop;
    bool _downloadFailed = false;
    bool _lastCloseOk = false;
    bool _stoppedByCaller = false; // abortTransfer ran during the download
    int _downloadTimeLimitMs = 0;
    int _uploadTimeLimitMs = 0;
    QString _downloadBoundError;
};
