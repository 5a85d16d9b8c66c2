#pragma once
// The program's web page classes: the plain page, the page that reports
// clicks on images and links, and the page that reports link clicks instead
// of following them.

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class CPreviewView;
class WebRequestGuard;

// Readies a page of the program for the connection gate
// (hxplatform::ConnectionGate), through which the web engine opens every
// connection: the page becomes a client of the gate of its own and answers
// the gate's request for credentials with its own, resolves no names ahead,
// and its profile gives none of its frames or the windows they open WebRTC
// (a script at each document's creation deletes its constructors before the
// page's own scripts run). The engine gives the credentials of one page to
// every page of its profile, so the page needs a profile of its own. Every
// QWebEnginePage the program makes is readied so (CWebPage does it itself,
// with a profile in memory of its own). Returns the page's client id, which
// lives as long as the page.
int joinConnectionGate(QWebEnginePage* page);

// The common base: every request of the page goes through its guard, which
// keeps it off this computer and its network (see WebRequestGuard), and every
// connection through the gate, as a client of its own whose listed hosts
// are the guard's. No host is listed until the page's owner lists some.
// Scripts open no window without the user's click.
class CWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit CWebPage(QObject* parent = nullptr);
    ~CWebPage() override;

    // Owned by the page.
    WebRequestGuard* requestGuard() const { return m_guard; }

    // Makes this a page that shows only pages the program builds
    // (BuiltPage.h): file: addresses load only from inside the folders, no
    // script reads a file: address or opens a window, and the page follows
    // no navigation but the program's own loads. It stays so; a later call
    // replaces the folders.
    void setBuiltPageFolders(const QStringList& folders);
    bool showsBuiltPages() const { return m_builtPages; }
    // Shows the HTML as QWebEnginePage::setHtml does, with the built pages'
    // policy first in its head when the page shows built pages.
    void setHtml(const QString& html, const QUrl& baseUrl = QUrl());

protected:
    // Refuses a navigation of the page or a frame (a redirect included)
    // that the guard refuses: the engine asks here before it follows one,
    // which holds where a redirect's request might pass the guard's
    // request check.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    WebRequestGuard* m_guard = nullptr;
    bool m_builtPages = false;
};

// The page of the item preview and of the entry form's web search. After
// each HTML text given with setTheHtml has loaded, it injects jQuery and a
// click script into an isolated JavaScript world of the page. The script
// logs clicks as console messages, each beginning with a random token drawn
// for that load; messages without the token (anything a page script logs)
// are ignored.
//
// Messages after the token:
//   "ClckImgSrcdomain " origin " ClckImgSrc " src     return mode 1: the img's src attribute
//   "ClckImgSrcdomain ClckImgSrc " origin full        return mode 2: its data-srcFull attribute
//   "ClickLink " href                                 with the open-link flag set
// origin is location.protocol + "//" + location.hostname [+ ":" port].
// Only clicks the user made (trusted events) are reported.
class MyQWebEnginePage : public CWebPage {
    Q_OBJECT
public:
    explicit MyQWebEnginePage(QObject* parent = nullptr);
    ~MyQWebEnginePage() override;

    using QObject::setParent;
    // The preview view whose height is fitted after each load; does not
    // change the Qt parent.
    void setParent(CPreviewView* view);
    // 1 reports the src attribute, 2 the data-srcFull attribute, anything
    // else nothing; it takes effect at the next load.
    void setReturn_mode(int mode) { return_mode = mode; }
    int getReturn_mode() const { return return_mode; }

    // Shows the HTML with the base address (its scheme set to "file") and
    // arms one injection for when it has loaded.
    void setTheHtml(const QString& html, const QUrl& baseUrl);
    // Loads an address; pages loaded so get no injection.
    void setUrl(const QUrl& url);

    // Shorten reported image sources: by "file://" in return mode 2, by
    // "file://localhost/" in the others.
    bool RemoveLocalhostFromSrc = true;
    // Report link clicks and open them with the desktop's programs.
    bool OpenLinkInDefaultBrowser = false;

    // The world the injected scripts run in, out of reach of page scripts.
    static quint32 scriptWorld();
    // jQuery of the program's resources plus the line that binds it to
    // `qt.jQuery`; the jQuery part is empty when the file cannot be read.
    static QString jQueryPrefix();

public slots:
    void htmlSetted(bool ok);
    void htmlSetted();

signals:
    void imageClicked(QString hostName, QString src);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    QString composeScript() const;
    void openClickedLink(const QString& href);

    int loadCount = 0;
    QString scriptPrefix;
    CPreviewView* previewView = nullptr;
    QString pageName;
    QString imageSelector = QStringLiteral("img");
    int return_mode = 1;
    QString m_token; // of the current injection; empty before the first
};

// A page that does not follow clicked links: it emits linkClicked and stays
// where it is. Every other navigation is followed.
class LinkWebEnginePage : public CWebPage {
    Q_OBJECT
public:
    explicit LinkWebEnginePage(QObject* parent = nullptr);

signals:
    void linkClicked(QUrl url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};
