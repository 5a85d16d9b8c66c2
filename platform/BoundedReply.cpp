#include "platform/BoundedReply.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QVariant>

namespace hxplatform {
namespace {

constexpr qint64 kMB = 1024 * 1024;
const char* const kBoundErrorProperty = "hxBoundError";
const char* const kBoundedProperty = "hxBounded";

ReplyBounds& boundsOf(ReplyKind kind) {
    static ReplyBounds bounds[] = {
        {16 * kMB, 60000},    // Page
        {64 * kMB, 60000},    // Picture
        {16 * kMB, 300000},   // CloudApi
        {256 * kMB, 6000000}, // CloudFile
        {0, 6000000},         // CloudPackage
        {1 * kMB, 60000},     // Notice
    };
    return bounds[int(kind)];
}

QString replyText(const char* text) {
    return QCoreApplication::translate("BoundedReply", text);
}

QString tooLargeText(qint64 maxBytes) {
    return replyText("The answer is larger than %1.").arg(byteLimitText(maxBytes));
}

QString tooSlowText(int timeLimitMs) {
    return replyText("The answer took longer than %1 s.").arg(QString::number((timeLimitMs + 999) / 1000));
}

void stopReply(QNetworkReply* reply, const QString& why) {
    if (!reply || reply->property(kBoundErrorProperty).isValid() || reply->isFinished()) {
        return;
    }
    reply->setProperty(kBoundErrorProperty, why);
    reply->abort();
}

} // namespace

ReplyBounds replyBounds(ReplyKind kind) {
    return boundsOf(kind);
}

ReplyBounds setReplyBounds(ReplyKind kind, const ReplyBounds& bounds) {
    const ReplyBounds previous = boundsOf(kind);
    boundsOf(kind) = bounds;
    return previous;
}

QString byteLimitText(qint64 bytes) {
    if (bytes >= kMB && bytes % kMB == 0) {
        return replyText("%1 MB").arg(bytes / kMB);
    }
    return replyText("%1 bytes").arg(bytes);
}

void boundReply(QNetworkReply* reply, const ReplyBounds& bounds) {
    if (!reply || reply->property(kBoundedProperty).isValid()) {
        return;
    }
    reply->setProperty(kBoundedProperty, true);
    const qint64 maxBytes = bounds.maxBytes;
    if (maxBytes > 0) {
        // The network thread then takes no more from the peer than the
        // reply may hold, however fast it sends. It stops somewhere below
        // this size, a read of the socket short of it: a megabyte more
        // lets it pass the limit, which is what tells that it was passed.
        const qint64 buffer = maxBytes + kMB;
        if (reply->readBufferSize() == 0 || reply->readBufferSize() > buffer) {
            reply->setReadBufferSize(buffer);
        }
        const QPointer<QNetworkReply> guarded(reply);
        // Qt hands the size to the network thread only if that thread's side
        // of the request exists already: a GET starts at once, but a request
        // with a body starts from the event loop, and the size set above
        // never reaches it. Without it the network thread reads all the peer
        // sends and queues it for this thread, which sees none of it while
        // more keeps coming. So the size is given again once the request has
        // started (the next pass of the event loop for a body held in
        // memory, the answer's headers at the latest for one read first).
        const auto limitNetworkThread = [guarded] {
            if (guarded && !guarded->isFinished()) {
                guarded->setReadBufferSize(guarded->readBufferSize());
            }
        };
        QMetaObject::invokeMethod(reply, limitNetworkThread, Qt::QueuedConnection);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, limitNetworkThread);
        // The announced size first: a reply that says it is too large is
        // stopped before its body comes.
        const auto checkAnnounced = [guarded, maxBytes] {
            if (!guarded) {
                return;
            }
            bool ok = false;
            const qint64 announced = guarded->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
            if (ok && announced > maxBytes) {
                stopReply(guarded, tooLargeText(maxBytes));
            }
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, checkAnnounced);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [guarded, maxBytes](qint64 received, qint64 total) {
                             if (guarded && (received > maxBytes || total > maxBytes)) {
                                 stopReply(guarded, tooLargeText(maxBytes));
                             }
                         });
        // Progress signals come at most every so often; what is waiting to
        // be read is known at every arrival.
        QObject::connect(reply, &QIODevice::readyRead, reply, [guarded, maxBytes] {
            if (guarded && guarded->bytesAvailable() > maxBytes) {
                stopReply(guarded, tooLargeText(maxBytes));
            }
        });
        checkAnnounced();
    }
    if (bounds.timeLimitMs > 0) {
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        const int limit = bounds.timeLimitMs;
        QObject::connect(timer, &QTimer::timeout, reply, [reply, limit] { stopReply(reply, tooSlowText(limit)); });
        QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
        timer->start(limit);
    }
}

void boundReply(QNetworkReply* reply, ReplyKind kind) {
    boundReply(reply, replyBounds(kind));
}

QString boundError(const QNetworkReply* reply) {
    return reply ? reply->property(kBoundErrorProperty).toString() : QString();
}

ReplyBody readReply(QNetworkReply* reply, const ReplyBounds& bounds) {
    ReplyBody body;
    if (!reply) {
        body.error = replyText("No answer.");
        return body;
    }
    body.error = boundError(reply);
    if (!body.error.isEmpty()) {
        return body;
    }
    if (bounds.maxBytes > 0 && reply->bytesAvailable() > bounds.maxBytes) {
        body.error = tooLargeText(bounds.maxBytes);
        return body;
    }
    body.bytes = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        body.error = reply->errorString();
    }
    return body;
}

ReplyBody readReply(QNetworkReply* reply, ReplyKind kind) {
    return readReply(reply, replyBounds(kind));
}

ReplyBody waitForReply(QNetworkReply* reply, const ReplyBounds& bounds) {
    if (!reply) {
        return readReply(reply, bounds);
    }
    boundReply(reply, bounds);
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return readReply(reply, bounds);
}

} // namespace hxplatform
