#include "preview/WebRequestGuard.h"

#include "platform/ConnectionGate.h"
#include "platform/LocalAddress.h"
#include "settings/CAppSettings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QWebEngineUrlRequestInfo>

namespace {

// The schemes a page from the network may not reach: this computer's files
// and servers outside the web.
bool isLocalScheme(const QString& scheme) {
    return scheme == QLatin1String("file") || scheme == QLatin1String("ftp") || scheme == QLatin1String("data");
}

} // namespace

WebRequestGuard::WebRequestGuard(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

WebRequestGuard::~WebRequestGuard() = default;

void WebRequestGuard::setGateClient(int client) {
    m_gateClient = client;
    registerListed();
}

void WebRequestGuard::setListedHosts(HostLister lister) {
    m_lister = std::move(lister);
    registerListed();
}

void WebRequestGuard::setListedHosts(const CAppSettings* settings, const QStringList& more) {
    const QPointer<const CAppSettings> source(settings);
    setListedHosts([source, more] { return source ? source->scriptLocalHosts() + more : more; });
}

void WebRequestGuard::setFileFolders(const QStringList& folders) {
    m_limitFiles = true;
    m_fileFolders = folders;
}

QString WebRequestGuard::fileRefusal(const QUrl& url) const {
    // Real paths on both sides: a link inside a folder may point anywhere,
    // and a folder may be reached through a link. A missing file has none.
    const QString path = url.host().isEmpty() ? QFileInfo(url.toLocalFile()).canonicalFilePath() : QString();
    for (const QString& folder : m_fileFolders) {
        QString real = QDir::isAbsolutePath(folder) ? QFileInfo(folder).canonicalFilePath() : QString();
        if (!real.endsWith(QLatin1Char('/'))) {
            real += QLatin1Char('/');
        }
        if (!path.isEmpty() && real.size() > 1 && path.startsWith(real)) {
            return QString();
        }
    }
    return QStringLiteral("Refused: %1 is outside the page's own folders").arg(url.toDisplayString());
}

void WebRequestGuard::registerListed() {
    if (m_gateClient != 0) {
        hxplatform::ConnectionGate::instance().setPageListedHosts(m_gateClient, m_lister ? m_lister() : QStringList());
    }
}

QString WebRequestGuard::refusal(const QUrl& url, const QUrl& firstParty) const {
    const QString scheme = url.scheme().toLower();
    if (isLocalScheme(scheme) && hxplatform::isWebUrl(firstParty)) {
        return QStringLiteral("Refused: a web page may not load %1: addresses").arg(scheme);
    }
    if (scheme == QLatin1String("file") && m_limitFiles) {
        return fileRefusal(url);
    }
    const QString host = url.host().toLower();
    // file: with a host names a share, which the rule above covers.
    if (host.isEmpty() || scheme == QLatin1String("file") || (m_lister && hxplatform::isListedHost(url, m_lister()))) {
        return QString();
    }
    QHostAddress literal;
    if (literal.setAddress(host)) {
        return hxplatform::isLocalAddress(literal) ? hxplatform::localAddressRefusal(url.host()) : QString();
    }
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))) {
        return hxplatform::localAddressRefusal(url.host());
    }
    return QString();
}

void WebRequestGuard::reportRefusal(const QUrl& url, const QString& reason) {
    qDebug().noquote() << "web request refused:" << (url.host().isEmpty() ? url.scheme() + QLatin1Char(':') : url.host())
                      << "-" << reason;
    emit requestRefused(url, reason);
}

void WebRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const bool mainFrame = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    if (mainFrame) {
        registerListed(); // a new page: the gate follows the settings of now
    }
    // A request counts as the network's when the page or the frame that
    // asked for it came from there. A page itself is the program's load (a
    // text shown with a web base address arrives as data:); the engine
    // keeps web pages from opening file: and data: pages on their own.
    const QUrl initiator = info.initiator();
    const QUrl from = mainFrame                                ? QUrl()
                      : hxplatform::isWebUrl(initiator) ? initiator
                                                              : info.firstPartyUrl();
    const QString refused = refusal(info.requestUrl(), from);
    if (refused.isEmpty()) {
        return;
    }
    info.block(true);
    reportRefusal(info.requestUrl(), refused);
}
