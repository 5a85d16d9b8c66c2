// The pictures of one list, fetched and decoded as they come
// (PictureFetcher.h).
#include "preview/PictureFetcher.h"

#include "platform/BoundedReply.h"
#include "platform/LocalAddress.h"
#include "platform/PictureQueue.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcPictureFetch)

namespace hxpreview {

// State of one network fetch. It sits in m_waiting or m_open, not in both, and is deleted when it
// leaves m_open for good. The clock starts only on the move into m_open, so time spent waiting for
// a free slot is not charged to the picture. reply is null while the fetch waits and between two
// hops.
struct ListPictures::Fetch {
    int row = 0;
    QUrl address;
    int hops = 0;
    QElapsedTimer clock;
    QNetworkReply* reply = nullptr;
};

ListPictures::ListPictures(QNetworkAccessManager* manager, AddressCheck check, const QSize& fitInside,
                           QObject* parent)
    : QObject(parent), m_manager(manager), m_check(std::move(check)), m_fitInside(fitInside),
      m_queue(new hxplatform::PictureQueue(this)) {
    connect(m_queue, &hxplatform::PictureQueue::decoded, this, [this](int ticket, const QImage& image, const QString& why) {
        // A ticket is stored only once the queue's add() has returned it, so a decoded() for a
        // ticket not in the hash is dropped.
        const auto row = m_rowOfTicket.constFind(ticket);
        if (row == m_rowOfTicket.constEnd()) {
            return;
        }
        // The row is copied and the entry erased before answer(): a slot on picture() may call
        // add(), which changes the hash and would invalidate the iterator.
        const int r = row.value();
        m_rowOfTicket.erase(row);
        answer(r, image, why);
    });
    // The fetches count in the list's time budget as the decodes do.
    QTimer::singleShot(m_queue->limits().timeMs, this, &ListPictures::timeIsUp);
}

// Ends the network part of the list. Waiting fetches are answered here; open ones are aborted and
// answered by fetched(), which sees m_late and gives the same reason. Pictures already handed to
// the decode queue are left to it.
void ListPictures::timeIsUp() {
    m_late = true;
    const QString why = m_queue->lateReason();
    const QList<Fetch*> waiting = m_waiting;
    // Emptied before anything is answered or aborted, so that startFetches(), which each aborted
    // fetch calls, finds nothing new to start.
    m_waiting.clear();
    for (Fetch* fetch : waiting) {
        const int row = fetch->row;
        delete fetch;
        answer(row, QImage(), why);
    }
    // Iterates over a copy, because abort() emits finished() synchronously and fetched() then
    // removes the entry from m_open.
    for (Fetch* fetch : QList<Fetch*>(m_open)) {
        if (fetch->reply) {
            fetch->reply->abort(); // finishes at once: fetched() tells the reason
        }
    }
}

ListPictures::~ListPictures() {
    for (Fetch* fetch : qAsConst(m_open)) {
        if (fetch->reply) {
            // Disconnected before the abort, which would otherwise call fetched() on an object
            // being destroyed. Rows still pending get no answer.
            fetch->reply->disconnect(this);
            fetch->reply->abort();
            fetch->reply->deleteLater();
        }
    }
    qDeleteAll(m_open);
    qDeleteAll(m_waiting);
}

// Each call raises m_pending by one and leads to one answer(). Rows are not used as keys, so
// adding the same row twice gives two separate answers.
void ListPictures::add(int row, const QUrl& url) {
    ++m_pending;
    if (!isFetchablePictureUrl(url)) {
        // Answered after the caller has added its rows, as any other.
        QMetaObject::invokeMethod(
            this,
            [this, row, url] {
                answer(row, QImage(), url.isEmpty() ? QString() : QStringLiteral("not a picture address"));
            },
            Qt::QueuedConnection);
        return;
    }
    if (url.scheme() == QLatin1String("data")) {
        const QByteArray text = url.toEncoded(QUrl::FullyEncoded);
        const int comma = text.indexOf(',');
        if (comma < 0) {
            QMetaObject::invokeMethod(
                this, [this, row] { answer(row, QImage(), QStringLiteral("no picture in the data address")); },
                Qt::QueuedConnection);
            return;
        }
        // Percent escapes are undone before base64, since characters such as "=" may arrive as
        // "%3D".
        const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
        const bool base64 = text.left(comma).endsWith(";base64");
        // The row's pixmap is a second copy of the picture's pixels.
        m_rowOfTicket.insert(m_queue->add(base64 ? QByteArray::fromBase64(payload) : payload, m_fitInside, 4), row);
        return;
    }
    // Tested only after the data addresses, which need no fetch and still go to the decode queue
    // when the list is late.
    if (m_late) {
        const QString why = m_queue->lateReason();
        QMetaObject::invokeMethod(this, [this, row, why] { answer(row, QImage(), why); }, Qt::QueuedConnection);
        return;
    }
    auto* fetch = new Fetch;
    fetch->row = row;
    fetch->address = url;
    m_waiting.append(fetch);
    startFetches();
}

// Fills the free slots in the order the rows were added: of ten web addresses four are opened and
// six wait. The fetch joins m_open before request(), because a refusal there takes it out again
// and calls this method anew; the loop reads both lists afresh each time round.
void ListPictures::startFetches() {
    while (m_open.size() < maxOpenFetches && !m_waiting.isEmpty()) {
        Fetch* fetch = m_waiting.takeFirst();
        m_open.append(fetch);
        fetch->clock.start();
        request(fetch);
    }
}

void ListPictures::request(Fetch* fetch) {
    // Deletes the fetch and passes its slot on, so the caller must return straight after it
    // without touching fetch.
    const auto fail = [this, fetch](const QString& why) {
        qCWarning(lcPictureFetch).noquote() << "picture from" << fetch->address.host() << "not taken:" << why;
        const int row = fetch->row;
        m_open.removeOne(fetch);
        delete fetch;
        // Later, so that a caller's add() never sees its own answer first.
        QMetaObject::invokeMethod(this, [this, row, why] { answer(row, QImage(), why); }, Qt::QueuedConnection);
        startFetches();
    };
    if (!m_manager) {
        fail(QStringLiteral("no network"));
        return;
    }
    if (!hxplatform::isWebUrl(fetch->address)) {
        fail(QStringLiteral("not a web address"));
        return;
    }
    const QString refused =
        m_check ? m_check(fetch->address) : QStringLiteral("Refused: %1 was not checked").arg(fetch->address.host());
    if (!refused.isEmpty()) {
        fail(refused);
        return;
    }
    hxplatform::ReplyBounds bounds = hxplatform::replyBounds(hxplatform::ReplyKind::Picture);
    const int limit = bounds.timeLimitMs > 0 ? qMin(fetchLimitMs, bounds.timeLimitMs) : fetchLimitMs;
    // All hops share one clock: with a limit of 5000 ms and 1200 ms already spent, the next
    // request gets 3800 ms.
    bounds.timeLimitMs = int(limit - fetch->clock.elapsed());
    if (bounds.timeLimitMs <= 0) {
        fail(QStringLiteral("The answer took longer than %1 s.").arg(QString::number(limit / 1000.0, 'g', 3)));
        return;
    }
    QNetworkRequest request(fetch->address);
    // Redirects are followed here, not by Qt, so that each hop is checked
    // before anything is sent to it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_manager->get(request);
    fetch->reply = reply;
    hxplatform::boundReply(reply, bounds);
    connect(reply, &QNetworkReply::finished, this, [this, fetch, reply] { fetched(fetch, reply); });
}

// Takes a finished request one of three ways: a redirect goes back to request() with the same slot
// and clock, a failure is answered now, and a good body goes to the decode queue, whose decoded()
// answers the row later.
void ListPictures::fetched(Fetch* fetch, QNetworkReply* reply) {
    // Cleared so that neither timeIsUp() nor the destructor aborts a reply that has already
    // finished.
    fetch->reply = nullptr;
    reply->deleteLater();
    const hxplatform::ReplyBody body = hxplatform::readReply(reply, hxplatform::ReplyKind::Picture);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!m_late && status >= 300 && status < 400 && location.isValid() && !location.isEmpty()) {
        fetch->address = fetch->address.resolved(location);
        // Counted before the comparison: the fifth redirect is still followed, the sixth ends the
        // fetch.
        if (++fetch->hops > maxPictureRedirects) {
            const int row = fetch->row;
            m_open.removeOne(fetch);
            delete fetch;
            answer(row, QImage(), QStringLiteral("more than %1 redirects").arg(maxPictureRedirects));
            startFetches();
            return;
        }
        request(fetch);
        return;
    }
    const int row = fetch->row;
    // The slot is freed before answer(), so an add() made from a picture() slot can use it at
    // once.
    m_open.removeOne(fetch);
    delete fetch;
    // Comes before the body's own error, so an aborted fetch reports the list's time limit and not
    // the abort.
    if (m_late) {
        answer(row, QImage(), m_queue->lateReason());
    } else if (!body.ok()) {
        qCWarning(lcPictureFetch).noquote() << "picture from" << reply->url().host() << "not taken:" << body.error;
        answer(row, QImage(), body.error);
    } else {
        // The row's pixmap is a second copy of the picture's pixels.
        m_rowOfTicket.insert(m_queue->add(body.bytes, m_fitInside, 4), row);
    }
    startFetches();
}

void ListPictures::answer(int row, const QImage& image, const QString& why) {
    // Lowered before the signal, so pending() read in a slot no longer counts this row. If that
    // slot adds rows, drained() waits for them too; it can be emitted again after a later batch.
    --m_pending;
    emit picture(row, image, why);
    if (m_pending == 0) {
        emit drained();
    }
}

} // namespace hxpreview
