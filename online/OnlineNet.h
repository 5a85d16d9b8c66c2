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

// A URL given as already-encoded text (its UTF-8 bytes, tolerant parsing).
QUrl urlFromText(const QString& text);

// Reply bodies are read as UTF-8 up to the first zero byte.
QString textUpToZero(const QByteArray& bytes);

// Sets "User-Agent": the proxy's own value for a request whose address
// contains the catalogue proxy endpoint (an empty endpoint matches none),
// else the desktop value when there is one.
void setRequestUserAgent(QNetworkRequest& request, const OnlineSettings& settings);

// Parser scripts reach the web, not this computer or its network: an
// address a script has fetched (or loaded) is refused when its host is a
// local address (hxplatform::isLocalAddress), unless the user listed that
// host (and port) for the look-ups (OnlineSettings::scriptLocalHosts, the
// catalogue proxy and site hosts). A name is not resolved here: the
// connection gate resolves it once when the fetch connects, refuses it when
// it stands for a local address, and connects to the address it checked.
// Returns the refusal text, or "" when the address may be fetched.
QString scriptFetchRefusal(const QUrl& url, const OnlineSettings& settings);
// The listed entries: the user's, the catalogue proxy's and the catalogue
// site's host.
QStringList listedHosts(const OnlineSettings& settings);

// Bounds the reply as a reply of `kind` (a page unless said otherwise) and
// waits in a local event loop until it finishes or `timeoutMs` has passed;
// the time does not count against the running time of the scripts that
// wait, only against their overall time, which may end the wait sooner (as
// does a stop of the scripts). True when the reply finished. Read it with hxplatform::readReply and the same kind.
bool waitForReply(QNetworkReply* reply, int timeoutMs,
                  hxplatform::ReplyKind kind = hxplatform::ReplyKind::Page);

} // namespace OnlineNet
