#pragma once
// Keeps the web pages that show outside content (parser pages, the template
// gallery, the look-up dialogs' pages, the web search, the item page and the
// links followed from it) on the web. Every request such a page makes (the
// page itself, its redirects, style sheets, pictures, frames, fetch and
// XMLHttpRequest) is refused when its host is, or its name resolves to, an
// address of this computer or its network (hxplatform::isLocalAddress),
// unless the host is listed; and a page that came from the network may not
// load file:, ftp: or data: addresses. Pages the program builds itself
// (file: and qrc: pages) load their own files as before.
//
// A name is resolved once per guard, waiting at most lookupWaitMs for it
// and at most lookupBudgetMs for all the names of one page; a name not
// resolved in time is refused. The engine resolves the name again for its
// connection.

#include <QHash>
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
    // that may be reached though they are local; asked at each request, so
    // it follows the settings. None are listed without one.
    using HostLister = std::function<QStringList()>;
    void setListedHosts(HostLister lister) { m_lister = std::move(lister); }
    // The same for a fixed list, plus the user's entries of the settings
    // (CAppSettings::scriptLocalHosts) while the settings object lives.
    void setListedHosts(const CAppSettings* settings, const QStringList& more = QStringList());

    // Limits file: addresses to the files inside these folders, compared by
    // their real paths (links resolved), for a page the program builds
    // (BuiltPage.h). Without a call file: addresses are not limited.
    void setFileFolders(const QStringList& folders);

    // Why a request for url, made by a page showing firstParty, is refused;
    // "" when it may go.
    QString refusal(const QUrl& url, const QUrl& firstParty);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    static constexpr int lookupWaitMs = 2000;
    static constexpr int lookupBudgetMs = 6000;

signals:
    // A request was refused (emitted on the thread of the page).
    void requestRefused(const QUrl& url, const QString& reason);

private:
    QString nameRefusal(const QString& host);
    QString fileRefusal(const QUrl& url) const;

    HostLister m_lister;
    QHash<QString, QString> m_names; // name in lower case -> its refusal, "" when it may be reached
    int m_lookupLeftMs = lookupBudgetMs;
    bool m_limitFiles = false;
    QStringList m_fileFolders;
};
