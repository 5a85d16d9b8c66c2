#pragma once
// Helpers the online look-ups share for their requests.

#include "platform/BoundedReply.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QNetworkRequest;
struct OnlineSettings;

namespace OnlineNet {

// The Accept header of the look-ups' requests.
extern const QByteArray kAcceptHeader;

// Only http and https addresses are fetched or loaded; any other (file:,
// data:, ftp:, an empty or broken address) sends nothing and reads as an
// empty reply.
bool isWebUrl(const QUrl& url);

// A URL given as already-encoded text (its UTF-8 bytes, tolerant parsing).
QUrl urlFromText(const QString& text);

// Reply bodies are read as UTF-8 up to the first zero byte.
QString textUpToZero(const QByteArray& bytes);

// Sets "User-Agent": the proxy's own value for a request whose address
// contains the catalogue proxy endpoint (an empty endpoint matches none),
// else the desktop value when there is one.
void setRequestUserAgent(QNetworkRequest& request, const OnlineSettings& settings);

// Bounds the reply as a reply of `kind` (a page unless said otherwise) and
// waits in a local event loop until it finishes or `timeoutMs` has passed;
// the time does not count against the scripts that wait. True when the
// reply finished. Read it with hxplatform::readReply and the same kind.
bool waitForReply(QNetworkReply* reply, int timeoutMs,
                  hxplatform::ReplyKind kind = hxplatform::ReplyKind::Page);

} // namespace OnlineNet
