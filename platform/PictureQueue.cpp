#include "platform/PictureQueue.h"

#include "platform/PictureDamage.h"
#include "platform/PictureDecoder.h"
#include "platform/PictureRule.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcPictures)

namespace hxplatform {

struct PictureQueue::Job {
    int ticket = 0;
    QByteArray bytes;
    QString path; // read on the decoder's thread when set
    QSize fitInside;
    qint64 extra = 0;
    QByteArray format;
};

// What the queue and its decoders' threads share; guarded by `mutex` but
// for the atomics.
struct PictureQueue::Shared {
    QMutex mutex;
    QWaitCondition wake;
    std::deque<Job> jobs;
    std::atomic<bool> stopped{false};
    bool givenUp = false;
    QString givenUpWhy;
    qint64 left = 0;
    qint64 reserved = 0; // shares of the pictures being decoded
    // The decoders' own memory taken by the pictures being decoded (of the
    // user's own files: decoderMostWorkBytes for them all).
    qint64 workReserved = 0;
    // A decoder thread has taken the next picture and waits for the memory
    // it needs: the others take none meanwhile, so the pictures start in
    // their order and one that needs much is not passed over.
    bool admitting = false;
    int decoding = 0;
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    QString lateWhy;
    std::vector<QThread*> threads; // owned
};

namespace {

const QString kStopped = QStringLiteral("the pictures were no longer wanted");

QString leftOut(const QString& why) {
    qCWarning(lcPictures).noquote() << "picture left out:" << why;
    return why;
}

} // namespace

PictureQueue::PictureQueue(QObject* parent) : PictureQueue(Limits(), parent) {}

PictureQueue::PictureQueue(const Limits& limits, QObject* parent)
    : QObject(parent), m_limits(limits), m_shared(std::make_shared<Shared>()) {
    m_limits.decoders = qMax(1, m_limits.decoders);
    m_shared->left = qMax<qint64>(0, m_limits.bytes);
    m_shared->lateWhy = QStringLiteral("the pictures of this %1 took longer than the %2 s they may take together")
                            .arg(m_limits.action)
                            .arg(m_limits.timeMs / 1000.0, 0, 'g', 3);
}

PictureQueue::~PictureQueue() {
    stop();
    for (QThread* thread : m_shared->threads) {
        thread->wait();
        delete thread;
    }
}

int PictureQueue::add(const QByteArray& bytes, const QSize& fitInside, qint64 extraBytesPerPixel,
                      const QByteArray& format) {
    return enqueue({0, bytes, QString(), fitInside, qMax<qint64>(0, extraBytesPerPixel), format});
}

int PictureQueue::addFile(const QString& path, const QSize& fitInside, qint64 extraBytesPerPixel) {
    return enqueue({0, QByteArray(), path, fitInside, qMax<qint64>(0, extraBytesPerPixel), QByteArray()});
}

int PictureQueue::enqueue(Job job) {
    const int ticket = m_nextTicket++;
    ++m_pending;
    if (m_shared->stopped) {
        QMetaObject::invokeMethod(
            this, [this, ticket] { deliver(ticket, QImage(), kStopped, 0); }, Qt::QueuedConnection);
        return ticket;
    }
    job.ticket = ticket;
    {
        QMutexLocker lock(&m_shared->mutex);
        if (m_shared->deadline.isForever()) {
            m_shared->deadline = QDeadlineTimer(m_limits.timeMs);
        }
        m_shared->jobs.push_back(std::move(job));
    }
    ensureWorkers();
    m_shared->wake.wakeOne();
    return ticket;
}

void PictureQueue::stop() {
    m_shared->stopped = true;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->jobs.clear();
    }
    m_shared->wake.wakeAll();
    m_pending = 0;
}

void PictureQueue::release(int ticket) {
    const qint64 charged = m_charged.take(ticket);
    if (charged > 0) {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->left += charged;
        m_shared->wake.wakeAll();
    }
}

QString PictureQueue::lateReason() const {
    return m_shared->lateWhy; // set once, before any thread
}

int PictureQueue::pending() const {
    return m_pending;
}

int PictureQueue::decoding() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->decoding;
}

void PictureQueue::deliver(int ticket, const QImage& image, const QString& why, qint64 charged) {
    if (m_shared->stopped) {
        return;
    }
    --m_pending;
    if (m_limits.returnsCharge && charged > 0) {
        m_charged.insert(ticket, charged);
    }
    emit decoded(ticket, image, why);
    if (m_pending == 0) {
        emit drained();
    }
}

void PictureQueue::ensureWorkers() {
    if (!m_shared->threads.empty()) {
        return;
    }
    for (int i = 0; i < m_limits.decoders; ++i) {
        // The threads hold the shared state, not the queue: the queue waits
        // for them before it goes, and what they post to it after it went is
        // dropped with it.
        std::shared_ptr<Shared> shared = m_shared;
        const Limits limits = m_limits;
        PictureQueue* queue = this;
        QThread* thread = QThread::create([shared, limits, queue] {
            const auto post = [queue](int ticket, const QImage& image, const QString& why, qint64 charged = 0) {
                QMetaObject::invokeMethod(
                    queue, [queue, ticket, image, why, charged] { queue->deliver(ticket, image, why, charged); },
                    Qt::QueuedConnection);
            };
            for (;;) {
                Job job;
                qint64 share = 0;
                qint64 work = 0;
                QString unread;
                DecoderLimits decoding;
                {
                    QMutexLocker lock(&shared->mutex);
                    while (!shared->stopped && (shared->jobs.empty() || shared->admitting)) {
                        shared->wake.wait(&shared->mutex);
                    }
                    if (shared->stopped) {
                        break;
                    }
                    job = std::move(shared->jobs.front());
                    shared->jobs.pop_front();
                    if (shared->givenUp || shared->deadline.hasExpired()) {
                        const QString why = shared->givenUp ? shared->givenUpWhy : shared->lateWhy;
                        lock.unlock();
                        post(job.ticket, QImage(), leftOut(why));
                        continue;
                    }
                    if (limits.returnsCharge) {
                        // Where the pictures are let go as they come, a picture
                        // takes what its header says it needs (an equal part of
                        // the budget at least, and the whole of it at most):
                        // fewer run side by side while one needs much, and it
                        // waits until the pictures before it give back enough.
                        shared->admitting = true;
                        lock.unlock();
                        if (!job.path.isEmpty()) {
                            job.bytes = PictureBudget::readFile(job.path, &unread);
                        }
                        const qint64 maxPixels =
                            limits.ownFiles ? PictureBudget::maxOwnFilePixels : PictureBudget::maxPixels;
                        share = qBound(limits.bytes / limits.decoders,
                                       headerCostBytes(job.bytes, job.fitInside, job.extra, maxPixels), limits.bytes);
                        // A progressive JPEG also takes its coefficients in the
                        // decoder, as it may for a picture added on its own.
                        work = limits.ownFiles
                                   ? qMin(share + progressiveJpegCoefficientBytes(job.bytes), decoderMostWorkBytes)
                                   : share;
                        const qint64 workPool = limits.ownFiles ? decoderMostWorkBytes : limits.bytes;
                        lock.relock();
                        while (!shared->stopped && !shared->deadline.hasExpired() &&
                               (shared->left - shared->reserved < share || shared->workReserved + work > workPool)) {
                            shared->wake.wait(&shared->mutex, QDeadlineTimer(50));
                        }
                        shared->admitting = false;
                        shared->wake.wakeAll();
                        if (shared->stopped) {
                            break;
                        }
                        if (shared->deadline.hasExpired()) {
                            lock.unlock();
                            post(job.ticket, QImage(), leftOut(shared->lateWhy));
                            continue;
                        }
                        ++shared->decoding;
                    } else {
                        // What is left is shared out among the pictures that
                        // may be decoded side by side: this one takes its part
                        // of what the others running have not taken.
                        const int others = shared->decoding++;
                        share = qMax<qint64>(0, (shared->left - shared->reserved) / qMax(1, limits.decoders - others));
                        // The user's own pictures may take more while they are
                        // made (a progressive JPEG's coefficients); the
                        // decoders running side by side share that most too.
                        work = limits.ownFiles ? qMax(share, decoderMostWorkBytes / limits.decoders) : share;
                    }
                    shared->reserved += share;
                    shared->workReserved += work;
                    decoding.deadline = shared->deadline;
                    decoding.deadlineReason = shared->lateWhy;
                }
                if (!limits.returnsCharge && !job.path.isEmpty()) {
                    job.bytes = PictureBudget::readFile(job.path, &unread);
                }
                decoding.allowance = share;
                decoding.workBytes = work;
                decoding.maxPixels = limits.ownFiles ? PictureBudget::maxOwnFilePixels : PictureBudget::maxPixels;
                decoding.timeLimitMs = decodeTimeLimitMs(
                    job.bytes, limits.ownFiles ? PictureBudget::ownFileTimeLimitMs : PictureBudget::timeLimitMs);
                decoding.startLimitMs = limits.startLimitMs;
                decoding.belowWindow = true;
                decoding.stopped = &shared->stopped;
                decoding.stopReason = kStopped;
                if (unread.isEmpty() && limits.ownFiles && !job.path.isEmpty()) {
                    // A file cut short is refused as a file added on its own is.
                    unread = pictureDamage(job.bytes);
                }
                DecoderAnswer answer;
                if (unread.isEmpty()) {
                    answer = decodeInDecoder(job.bytes, job.format, job.fitInside, job.extra, decoding);
                } else {
                    answer.why = unread;
                }
                job.bytes.clear();
                QImage image;
                QString why;
                qint64 charged = 0;
                {
                    QMutexLocker lock(&shared->mutex);
                    --shared->decoding;
                    shared->reserved -= share;
                    shared->workReserved -= work;
                    shared->wake.wakeAll();
                    if (answer.notStarted) {
                        if (!shared->givenUp) {
                            // Given up once for the action: the pictures left
                            // are refused with this reason, not tried again.
                            shared->givenUp = true;
                            shared->givenUpWhy = answer.why;
                        }
                        why = shared->givenUpWhy;
                    } else if (answer.image.isNull()) {
                        why = answer.why.isEmpty() ? QStringLiteral("not a picture that can be read") : answer.why;
                    } else {
                        const qint64 held = answer.image.sizeInBytes() +
                                            qint64(answer.image.width()) * answer.image.height() * job.extra;
                        if (held > share) {
                            why = QStringLiteral("a picture of %1 x %2 pixels needs %3 MB, more than the %4 MB left "
                                                 "to it of this action's pictures")
                                      .arg(answer.image.width())
                                      .arg(answer.image.height())
                                      .arg(megabytesOf(held))
                                      .arg(share >> 20);
                        } else {
                            shared->left -= held;
                            charged = held;
                            image = answer.image;
                        }
                    }
                }
                if (shared->stopped) {
                    break;
                }
                post(job.ticket, image, image.isNull() ? leftOut(why) : QString(), charged);
            }
            // The decoder ends with the thread that talks to it.
            endPictureDecoder();
        });
        m_shared->threads.push_back(thread);
        thread->start();
    }
}

} // namespace hxplatform
