/*
 * Routes a QNetworkAccessManager through the local connection gate and adjusts the headers of its
 * requests. The constructor starts the gate, then has setMaxBytes install the proxy that carries
 * the kind, reach and byte limit.
 */
#include "platform/NetworkAccess.h"

#include <QLoggingCategory>
#include <QNetworkRequest>

Q_LOGGING_CATEGORY(lcNetworkAccess, "hx.platform.network")

namespace hxplatform {

NetworkAccess::NetworkAccess(ReplyKind kind, ConnectionGate::Reach reach, QObject* parent)
    : QNetworkAccessManager(parent), m_kind(kind), m_reach(reach) {
    QString why;
    if (!ConnectionGate::instance().start(&why)) {
        // Without the gate nothing is fetched: a proxy that is not there
        // refuses every connection.
        qCWarning(lcNetworkAccess).noquote() << "the connection gate did not start:" << why;
        setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 0));
        return;
    }
    m_throughGate = true;
    setMaxBytes(0);
}

// Replaces the whole proxy, since the limit is part of it. While the gate is not running, the
// unusable proxy set by the constructor stays.
void NetworkAccess::setMaxBytes(qint64 maxBytes) {
    if (ConnectionGate::instance().isRunning()) {
        setProxy(ConnectionGate::instance().proxyFor(m_kind, m_reach, maxBytes));
    }
}

QNetworkReply* NetworkAccess::createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) {
    QNetworkRequest plain(request);
    if (!plain.hasRawHeader("Accept-Encoding")) {
        plain.setRawHeader("Accept-Encoding", "identity");
    }
    // Set even when the caller chose another value, unlike the encoding above.
    plain.setRawHeader("Connection", "close");
    return QNetworkAccessManager::createRequest(op, plain, outgoingData);
}

} // namespace hxplatform
