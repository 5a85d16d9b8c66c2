#pragma once
// Keeps the web pages that show outside content (parser pages, the template
// gallery, the look-up dialogs' pages, the web search, the item page and the
// links followed from it) on the web, together with the connection gate
// (hxplatform::ConnectionGate), which every connection of the web engine
// passes and which decides on the addresses a name resolves to.
//
// The guard checks what only it can see, without resolving any name, so it
// never waits on the page's (the window's) thread: a page that came from the
// network may not load file:, ftp: or data: addresses; a host written as an
// address of this computer or its network (hxplatform::isLocalAddress) or
// named localhost is refused unless listed. Every other name is left to the
// gate. Pages the program builds itself (file: and qrc: pages) load their
// own files as before.
//
// The listed hosts are also given to the gate for the page's own client
// (setGateClient): the gate lets that page, and no other, through to a
// local address whose host and port it lists.

#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

class CAppSettings;

class WebRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit WebRequestGuard(QObject* parent = nullptr);
    ~WebRequestGuard() override;

    // Gives the "host" or "host:port" entries (hxplatform::isListedHost)
    // that may be reached though they are local; asked at each request, and
    // given to the gate again at each page, so it follows the settings. None
    // are listed without one.
    using HostLister = std::function<QStringList()>;
    void setListedHosts(HostLister lister);
    // The same for a fixed list, plus the user's entries of the settings
    // (CAppSettings::scriptLocalHosts) while the settings object lives.
    void setListedHosts(const CAppSettings* settings, const QStringList& more = QStringList());

    // The page's client of the gate (ConnectionGate::addPageClient), which
    // gets the listed hosts at each page; none without a call.
    void setGateClient(int client);

    // Limits file: addresses to the files inside these folders, compared by
    // their real paths (links resolved), for a page the program builds
    // (BuiltPage.h). Without a call file: addresses are not limited.
    void setFileFolders(const QStringList& folders);

    // Why a request for url, made by a page showing firstParty, is refused;
    // "" when it may go (as far as the guard can tell: the gate still checks
    // the addresses of names).
    QString refusal(const QUrl& url, const QUrl& firstParty) const;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // Reports a refusal: logs the host and the reason and emits
    // requestRefused.
    void reportRefusal(const QUrl& url, const QString& reason);

signals:
    // A request was refused (emitted on the thread of the page).
    void requestRefused(const QUrl& url, const QString& reason);

private:
    // Gives the gate the entries of now.
    void registerListed();
    QString fileRefusal(const QUrl& url) const;

    HostLister m_lister;
    int m_gateClient = 0; // the page's client of the gate; 0: none
    bool m_limitFiles = false;
    QStringList m_fileFolders;
};
