#include "preview/WebRequestGuard.h"

#include "platform/LocalAddress.h"
#include "settings/CAppSettings.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QHostInfo>
#include <QWebEngineUrlRequestInfo>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

bool isNetworkScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The schemes a page from the network may not reach: this computer's files
// and servers outside the web.
bool isLocalScheme(const QString& scheme) {
    return scheme == QLatin1String("file") || scheme == QLatin1String("ftp") || scheme == QLatin1String("data");
}

// The addresses of a name, or none when the lookup fails or takes longer
// than waitMs. The lookup runs on a thread of its own, which a late answer
// ends on its own.
QList<QHostAddress> lookUp(const QString& host, int waitMs) {
    auto answer = std::make_shared<std::promise<QList<QHostAddress>>>();
    std::future<QList<QHostAddress>> future = answer->get_future();
    std::thread([host, answer] {
        const QHostInfo info = QHostInfo::fromName(host);
        answer->set_value(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    }).detach();
    if (future.wait_for(std::chrono::milliseconds(waitMs)) != std::future_status::ready) {
        return {};
    }
    return future.get();
}

} // namespace

WebRequestGuard::WebRequestGuard(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

WebRequestGuard::~WebRequestGuard() = default;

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

QString WebRequestGuard::refusal(const QUrl& url, const QUrl& firstParty) {
    const QString scheme = url.scheme().toLower();
    if (isLocalScheme(scheme) && isNetworkScheme(firstParty.scheme().toLower())) {
        return QStringLiteral("Refused: a web page may not load %1: addresses").arg(scheme);
    }
    if (scheme == QLatin1String("file") && m_limitFiles) {
        return fileRefusal(url);
    }
    const QString host = url.host();
    if (host.isEmpty() || (m_lister && hxplatform::isListedHost(url, m_lister()))) {
        return QString();
    }
    // Only addresses that reach a host by name or number are checked (web
    // pages, web sockets, ftp); file: with a host names a share, which the
    // rule above covers.
    if (scheme == QLatin1String("file")) {
        return QString();
    }
    QHostAddress literal;
    if (literal.setAddress(host)) {
        return hxplatform::isLocalAddress(literal) ? hxplatform::localAddressRefusal(host) : QString();
    }
    return nameRefusal(host.toLower());
}

QString WebRequestGuard::nameRefusal(const QString& host) {
    const auto known = m_names.constFind(host);
    if (known != m_names.constEnd()) {
        return *known;
    }
    QString refused;
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))) {
        refused = hxplatform::localAddressRefusal(host);
    } else if (m_lookupLeftMs <= 0) {
        // Out of time for this page: refused without remembering it, so a
        // later page may still reach the name.
        return QStringLiteral("Refused: %1 could not be checked in time").arg(host);
    } else {
        QElapsedTimer waited;
        waited.start();
        const QList<QHostAddress> addresses = lookUp(host, qMin(lookupWaitMs, m_lookupLeftMs));
        m_lookupLeftMs -= int(waited.elapsed());
        if (addresses.isEmpty()) {
            return QStringLiteral("Refused: %1 was not found").arg(host);
        }
        for (const QHostAddress& address : addresses) {
            if (hxplatform::isLocalAddress(address)) {
                refused = hxplatform::localAddressRefusal(host);
                break;
            }
        }
    }
    // Names seen are kept for the guard's life; a page naming more than
    // this many starts over.
    if (m_names.size() >= 4096) {
        m_names.clear();
    }
    m_names.insert(host, refused);
    return refused;
}

void WebRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const bool mainFrame = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    if (mainFrame) {
        m_lookupLeftMs = lookupBudgetMs; // a new page
    }
    // A request counts as the network's when the page or the frame that
    // asked for it came from there. A page itself is the program's load (a
    // text shown with a web base address arrives as data:); the engine
    // keeps web pages from opening file: and data: pages on their own.
    const QUrl initiator = info.initiator();
    const QUrl from = mainFrame                                ? QUrl()
                      : isNetworkScheme(initiator.scheme()) ? initiator
                                                              : info.firstPartyUrl();
    const QString refused = refusal(info.requestUrl(), from);
    if (refused.isEmpty()) {
        return;
    }
    info.block(true);
    qDebug().noquote() << "web request refused:" << refused;
    emit requestRefused(info.requestUrl(), refused);
}
