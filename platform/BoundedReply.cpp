#include "platform/BoundedReply.h"

#include "platform/BoundedInflate.h"

#include "platform/ConnectionGate.h"
#include "platform/NetworkAccess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QVariant>

namespace hxplatform {
namespace {

constexpr qint64 kMB = 1024 * 1024;
// What the network thread may hold of a reply that this thread has not read.
constexpr qint64 kReadBufferBytes = 512 * 1024;
const char* const kBoundErrorProperty = "hxBoundError";
const char* const kBoundedProperty = "hxBounded";
const char* const kTooLargeProperty = "hxTooLarge";

ReplyBounds& boundsOf(ReplyKind kind) {
    static ReplyBounds bounds[] = {
        {16 * kMB, 60000},    // Page
        {64 * kMB, 60000},    // Picture
        {16 * kMB, 300000},   // CloudApi
        {256 * kMB, 6000000}, // CloudFile
        {0, 6000000},         // CloudPackage
        {1 * kMB, 60000},     // Notice
        {16 * kMB, 60000},    // AddOn
        {1 * kMB, 300000},    // Upload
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

// What a reply with a byte limit has brought so far, taken from it as it
// arrives; a child of the reply.
class ArrivedBody : public QObject {
public:
    explicit ArrivedBody(QObject* parent) : QObject(parent) {}
    QByteArray bytes;
};

const char* const kArrivedProperty = "hxArrived";

ArrivedBody* arrivedBody(const QNetworkReply* reply) {
    return dynamic_cast<ArrivedBody*>(reply->property(kArrivedProperty).value<QObject*>());
}

void stopReply(QNetworkReply* reply, const QString& why, bool tooLarge) {
    if (!reply || reply->property(kBoundErrorProperty).isValid() || reply->isFinished()) {
        return;
    }
    reply->setProperty(kBoundErrorProperty, why);
    reply->setProperty(kTooLargeProperty, tooLarge);
    reply->abort();
}

// Inflates a gzip, zlib or raw deflate body into at most maxBytes; false
// with the reason when it passes them or is not a compressed body. Members
// of a gzip body that follow one another are read one after another.
bool inflateBody(const QByteArray& raw, qint64 maxBytes, QByteArray* out, QString* error) {
    // 15 + 32: a gzip or zlib header, told apart by the header itself;
    // -15: a raw deflate stream, which some servers send as "deflate".
    for (const int windowBits : {15 + 32, -15}) {
        out->clear();
        out->reserve(int(qMin(maxBytes, qint64(INT_MAX / 2)))); // as for ArrivedBody: one allocation
        const Inflated inflated = inflateBounded(raw, 0, windowBits, maxBytes, windowBits >= 0, out);
        if (inflated.kind == Inflated::OverLimit) {
            out->clear();
            *error = tooLargeText(maxBytes);
            return false;
        }
        if (inflated.kind == Inflated::Ended && inflated.left == 0) {
            return true;
        }
        if (!out->isEmpty()) {
            break; // it began as such a stream: damaged or cut short
        }
    }
    out->clear();
    *error = replyText("The answer's compressed body could not be read.");
    return false;
}

// A body the peer compressed and Qt left as it came: Qt inflates only
// what it asked for itself, which it does when the request names no
// encoding.
bool leftCompressed(const QNetworkReply* reply) {
    if (!reply->request().hasRawHeader("Accept-Encoding")) {
        return false;
    }
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    return encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate";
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
    // Through the gate, what Qt's network thread can hold is bounded by the
    // gate, which passes on no more than about the kind's limit. Qt's read
    // buffer limit is then left off: over a proxy tunnel it can leave a
    // reply waiting for ever for bytes that have already come.
    const auto* access = qobject_cast<const NetworkAccess*>(reply->manager());
    const bool gated = access && access->throughGate();
    if (maxBytes > 0) {
        // The network thread takes no more from the peer than this before
        // this thread has read it, however fast the peer sends; the bytes
        // are then moved into the reply's ArrivedBody at every arrival. A
        // larger read buffer would let the network thread hold about as
        // much again as the reply, besides the reply itself.
        if (!gated && (reply->readBufferSize() == 0 || reply->readBufferSize() > kReadBufferBytes)) {
            reply->setReadBufferSize(kReadBufferBytes);
        }
        auto* arrived = new ArrivedBody(reply);
        reply->setProperty(kArrivedProperty, QVariant::fromValue<QObject*>(arrived));
        const QPointer<QNetworkReply> guarded(reply);
        // Qt hands the size to the network thread only if that thread's side
        // of the request exists already: a GET starts at once, but a request
        // with a body starts from the event loop, and the size set above
        // never reaches it. Without it the network thread reads all the peer
        // sends and queues it for this thread, which sees none of it while
        // more keeps coming. So the size is given again once the request has
        // started (the next pass of the event loop for a body held in
        // memory, the answer's headers at the latest for one read first).
        const auto limitNetworkThread = [guarded, gated] {
            if (guarded && !gated && !guarded->isFinished()) {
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
                stopReply(guarded, tooLargeText(maxBytes), true);
            }
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, checkAnnounced);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [guarded, maxBytes](qint64 received, qint64 total) {
                             if (guarded && (received > maxBytes || total > maxBytes)) {
                                 stopReply(guarded, tooLargeText(maxBytes), true);
                             }
                         });
        // Progress signals come at most every so often; what is waiting to
        // be read is known at every arrival.
        QObject::connect(reply, &QIODevice::readyRead, arrived, [guarded, arrived, maxBytes] {
            if (!guarded || guarded->property(kBoundErrorProperty).isValid()) {
                return;
            }
            if (arrived->bytes.size() + guarded->bytesAvailable() > maxBytes) {
                stopReply(guarded, tooLargeText(maxBytes), true);
                return;
            }
            if (arrived->bytes.capacity() == 0) {
                // Room for all the reply may bring, taken once: growing step
                // by step would hold the old and the new copy for a moment.
                // Pages not written to take no memory.
                bool known = false;
                const qint64 announced = guarded->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
                arrived->bytes.reserve(int(qMin(known && announced >= 0 ? announced : maxBytes, qint64(INT_MAX / 2))));
            }
            // Read straight into the room taken: no copy of the bytes is
            // made on the way, so the reply and what is still to come hold
            // no more than what has come.
            const qint64 available = guarded->bytesAvailable();
            const int held = arrived->bytes.size();
            arrived->bytes.resize(held + int(available));
            const qint64 got = guarded->read(arrived->bytes.data() + held, available);
            arrived->bytes.resize(held + int(qMax<qint64>(got, 0)));
        });
        checkAnnounced();
    }
    if (bounds.timeLimitMs > 0) {
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        const int limit = bounds.timeLimitMs;
        QObject::connect(timer, &QTimer::timeout, reply, [reply, limit] { stopReply(reply, tooSlowText(limit), false); });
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

bool stoppedAsTooLarge(const QNetworkReply* reply) {
    return reply && reply->property(kTooLargeProperty).toBool();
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
    ArrivedBody* arrived = arrivedBody(reply);
    const qint64 held = (arrived ? arrived->bytes.size() : 0) + reply->bytesAvailable();
    if (bounds.maxBytes > 0 && held > bounds.maxBytes) {
        reply->setProperty(kTooLargeProperty, true);
        body.error = tooLargeText(bounds.maxBytes);
        return body;
    }
    if (arrived) {
        body.bytes.swap(arrived->bytes);
    }
    body.bytes += reply->readAll();
    if (bounds.maxBytes > 0 && !body.bytes.isEmpty() && leftCompressed(reply)) {
        QByteArray inflated;
        if (!inflateBody(body.bytes, bounds.maxBytes, &inflated, &body.error)) {
            reply->setProperty(kTooLargeProperty, body.error == tooLargeText(bounds.maxBytes));
            body.bytes.clear();
            return body;
        }
        body.bytes = inflated;
    }
    if (reply->error() != QNetworkReply::NoError) {
        body.error = reply->errorString();
        // A tunnel the gate refused reads as a proxy error; the gate's
        // reason says what happened.
        if (reply->error() < QNetworkReply::ContentAccessDenied) { // below the HTTP answers' errors
            const QString refusal = ConnectionGate::instance().refusalFor(reply->url());
            if (!refusal.isEmpty()) {
                body.error = refusal;
            }
        }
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
