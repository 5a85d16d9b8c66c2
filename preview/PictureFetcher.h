#pragma once
// Fetches a picture from the web for the web views: the address of a
// clicked image becomes the picture itself.

#include <QPixmap>
#include <QUrl>

class QNetworkAccessManager;

namespace hxpreview {

// Only http, https and data addresses are fetched (the scheme as
// QUrl::scheme() gives it); every other address, local files included, is
// refused without any request.
bool isFetchablePictureUrl(const QUrl& url);

// The picture at the address, or a null pixmap when the address is refused,
// the request fails, the answer is no picture, passes the bounds of a
// picture reply (64 MB) or takes longer than timeoutMs. Waits in a local
// event loop (events keep running).
QPixmap getImagePixmap(QNetworkAccessManager* manager, const QUrl& url, int timeoutMs = 5000);

} // namespace hxpreview
