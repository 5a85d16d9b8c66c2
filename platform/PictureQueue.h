#pragma once
// Pictures decoded for one action (a result list, a CSV import, a page of
// the gallery) without the window's thread ever waiting for the decoder.
// Pictures are handed over with add(); each answer comes back later as a
// signal on the queue's thread, in the order the decoders finish.
//
// A few decoder processes (PictureDecoder.h) run side by side, each on a
// thread of the queue's, within one budget of the action: its memory is
// shared out among the pictures being decoded (each may take what is left
// over those still running), and its time counts from the first picture
// handed over. A picture past either is refused with the reason. A decoder
// that does not start within the start limit is given up for the action,
// once: every picture left is refused with that reason, and no other
// decoder is started for it. stop() (and the destructor) end the action's
// decodes: a running decoder is killed within 50 ms.

#include "platform/PictureBudget.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

namespace hxplatform {

class PictureQueue : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 bytes = PictureBudget::actionBytes; // the action's memory budget
        int timeMs = 20000;                        // the action's time budget
        int decoders = 3;                          // decoders that run side by side
        int startLimitMs = 5000;                   // a decoder that takes longer to start is given up
        bool ownFiles = false; // pictures of the user's own files (PictureBudget::decodeFile's limits)
        // A picture's charge is given back with release(): for an action
        // that stores each picture and lets it go (an import), the budget
        // bounds what is held at once, and each decoding takes what its
        // header says it needs, an equal part of the budget at least (one
        // that needs much waits for the pictures before it, and runs with
        // fewer beside it); otherwise (a list that shows its pictures) it
        // bounds them all.
        bool returnsCharge = false;
        // What the action is called in the reason of a picture past its time
        // budget ("the pictures of this list took longer than ...").
        QString action = QStringLiteral("list");
    };

    explicit PictureQueue(QObject* parent = nullptr);
    PictureQueue(const Limits& limits, QObject* parent);
    // Stops the decodes and waits for the decoders' threads (a kill and
    // at most a slice of 50 ms each).
    ~PictureQueue() override;

    // Hands a picture over: `bytes` decoded fitted inside `fitInside` when
    // that is valid, `extraBytesPerPixel` charged for the caller's copies,
    // `format` forced when given. Returns the picture's ticket, which
    // decoded() names. After stop() the picture is refused at once.
    int add(const QByteArray& bytes, const QSize& fitInside = QSize(), qint64 extraBytesPerPixel = 0,
            const QByteArray& format = QByteArray());
    // The same for the picture in the file at `path`, read on a decoder's
    // thread (at most PictureBudget::maxFileBytes) when its turn comes, so
    // the window neither reads it nor holds the bytes of pictures waiting.
    int addFile(const QString& path, const QSize& fitInside = QSize(), qint64 extraBytesPerPixel = 0);
    // Refuses every picture not yet answered and kills the running
    // decoders; no decoded() follows for them.
    void stop();
    // With Limits::returnsCharge: the picture of `ticket` is let go, and
    // what it was charged is the action's again.
    void release(int ticket);

    // Pictures handed over and not yet answered.
    int pending() const;
    // Pictures being decoded now.
    int decoding() const;
    const Limits& limits() const { return m_limits; }
    // The reason of a picture refused for the action's time budget.
    QString lateReason() const;

signals:
    // The picture of `ticket`: decoded, or null with the reason.
    void decoded(int ticket, const QImage& image, const QString& why);
    // Every picture handed over has been answered.
    void drained();

private:
    struct Shared;
    struct Job;
    void deliver(int ticket, const QImage& image, const QString& why, qint64 charged);
    int enqueue(Job job);
    void ensureWorkers();

    Limits m_limits;
    std::shared_ptr<Shared> m_shared;
    int m_nextTicket = 1;
    int m_pending = 0;
    QHash<int, qint64> m_charged; // pictures delivered and not yet released
};

} // namespace hxplatform
