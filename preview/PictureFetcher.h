#pragma once
// Fetches a picture from the web for the web views and the look-up
// dialogs: the address of a clicked image becomes the picture itself.
//
// Addresses come from outside (a page, a search result), so every request
// (the first and each redirect's) passes an address check before it is
// sent; the rule itself (no hosts of this computer or its network) lives
// with the look-ups, above this library, and is handed in.

#include "platform/PictureBudget.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace hxpreview {

// The refusal text for an address, or "" when it may be fetched.
using AddressCheck = std::function<QString(const QUrl&)>;

// The program's check for addresses from outside, installed by the main
// window (null until then: every network address is refused).
void setOutsideAddressCheck(AddressCheck check);
const AddressCheck& outsideAddressCheck();

// Only http, https and data addresses are fetched (the scheme as
// QUrl::scheme() gives it); every other address, local files included, is
// refused without any request.
bool isFetchablePictureUrl(const QUrl& url);

// Redirects followed at most, each checked as the first address was.
constexpr int maxPictureRedirects = 5;

struct FetchedPicture {
    QPixmap pixmap;
    QString error; // why there is no picture; empty with one
};

// The picture at the address, decoded within `budget` (fitted inside
// `fitInside` when that is valid). Null, with the reason, when the address
// or a redirect is refused (a null `check` refuses all), the request fails,
// the answer is no picture, passes the bounds of a picture reply (64 MB) or
// the budget, or takes longer than timeoutMs in all. Waits in a local event
// loop (events keep running).
FetchedPicture fetchPicture(QNetworkAccessManager* manager, const QUrl& url, const AddressCheck& check,
                            hxplatform::PictureBudget& budget, const QSize& fitInside = QSize(),
                            int timeoutMs = 5000);

// fetchPicture() with the outside address check and a budget of its own.
QPixmap getImagePixmap(QNetworkAccessManager* manager, const QUrl& url, int timeoutMs = 5000);

} // namespace hxpreview

namespace hxplatform {
class PictureQueue;
}

namespace hxpreview {

// The pictures of one list (the rows of a look-up's results, a page of the
// gallery), fetched and decoded without the window waiting: a few fetches
// are open at once, each as fetchPicture() checks and bounds it, and their
// bytes are handed to the list's decode queue (one budget of memory and
// time for the list, hxplatform::PictureQueue). Each row's answer comes as
// picture(); destroying the object stops its fetches and decodes.
class ListPictures : public QObject {
    Q_OBJECT
public:
    // `manager` (not owned) must outlive this; `fitInside` is the size the
    // list shows its pictures at.
    ListPictures(QNetworkAccessManager* manager, AddressCheck check, const QSize& fitInside, QObject* parent);
    ~ListPictures() override;

    // Fetches and decodes the picture at `url` for `row`. An address that
    // cannot be fetched answers at once (a null picture and no reason for
    // no address at all).
    void add(int row, const QUrl& url);
    // Rows not yet answered.
    int pending() const { return m_pending; }
    hxplatform::PictureQueue* queue() const { return m_queue; }

    // Fetches open at once.
    static constexpr int maxOpenFetches = 4;
    // The time one picture's fetch may take.
    static constexpr int fetchLimitMs = 5000;

signals:
    // The row's picture, at most fitInside; null with the reason when it was
    // not taken (the reason empty for a row with no picture address).
    void picture(int row, const QImage& image, const QString& why);
    // Every row handed over has been answered.
    void drained();

private:
    struct Fetch;
    void startFetches();
    void request(Fetch* fetch);
    void fetched(Fetch* fetch, QNetworkReply* reply);
    void answer(int row, const QImage& image, const QString& why);
    void timeIsUp();

    QNetworkAccessManager* m_manager;
    AddressCheck m_check;
    QSize m_fitInside;
    hxplatform::PictureQueue* m_queue;
    QList<Fetch*> m_waiting; // owned
    QList<Fetch*> m_open;    // owned
    QHash<int, int> m_rowOfTicket;
    int m_pending = 0;
    bool m_late = false; // past the list's time budget: no more fetches
};

} // namespace hxpreview
