#pragma once
// Fetches a picture from the web for the web views and the look-up
// dialogs: the address of a clicked image becomes the picture itself.
//
// Addresses come from outside (a page, a search result), so every request
// (the first and each redirect's) passes an address check before it is
// sent; the rule itself (no hosts of this computer or its network) lives
// with the look-ups, above this library, and is handed in.

#include "platform/PictureBudget.h"

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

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
