#include "preview/CWebPage.h"

#include "platform/ConnectionGate.h"
#include "platform/DesktopServices.h"
#include "preview/BuiltPage.h"
#include "preview/CPreviewView.h"
#include "preview/WebRequestGuard.h"
#include "settings/Folders.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <cstdlib>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

// The web engine's settings that would send or look up anything around
// the gate: WebRTC's own UDP on the computer's interfaces, and names
// resolved ahead of a connection.
void closeSideRoutes(QWebEngineSettings* settings) {
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
}

// No page of the program needs WebRTC, and the engine resolves the names
// of its candidates itself, around the gate. The engine has no switch that
// takes it away, so the profile runs this script in the page's own world at
// the creation of every document, in every frame, before the document's
// own scripts: it deletes the interface objects of WebRTC (RTCPeerConnection,
// RTCSessionDescription, RTCIceCandidate, RTCDataChannel, ... and their
// prefixed forms), so a page that still tries gets a ReferenceError.
//
// A frame that a script makes without an address keeps its first, empty
// document, for which the engine runs no such script, and a script of the
// page can reach its fresh set of constructors at once. Such a frame fires
// its load event while it is being inserted, before the inserting script
// goes on, so a capturing load listener of the parent cleans the frame's
// window (and every window below it) first. Opening a document again (open,
// or write on a document that has finished loading) drops its listeners, so
// the document's open, write and writeln put the listener back first. A
// window the page opens is cleaned by the page's open before it returns
// (the program shows no such window, and its pages open none without the
// user's click). The engine's functions it uses are taken before the page's
// scripts can replace them.
const char* const kNoWebRtcScriptName = "hx-no-webrtc";
const char* const kNoWebRtcSource = R"JS((function() {
  var apply = Reflect.apply;
  var descriptorOf = Object.getOwnPropertyDescriptor;
  var namesOf = Object.getOwnPropertyNames;
  var test = RegExp.prototype.test;
  var webRtcName = /^(webkit|moz)?RTC/;
  var addListener = EventTarget.prototype.addEventListener;
  var seen = new WeakSet();
  var seenHas = WeakSet.prototype.has;
  var seenAdd = WeakSet.prototype.add;
  var getter = function(type, name) {
    var d = type && descriptorOf(type.prototype, name);
    return d && d.get ? d.get : null;
  };
  var read = function(get, object) { return apply(get, object, []); };
  var listen = function(doc) { apply(addListener, doc, ['load', loaded, true]); };
  var eventTarget = getter(Event, 'target');
  var frameWindows = [getter(HTMLIFrameElement, 'contentWindow'), getter(HTMLFrameElement, 'contentWindow'),
                      getter(HTMLObjectElement, 'contentWindow')];
  var reopens = function(win) {
    var proto = win.Document.prototype;
    var open = proto.open;
    var write = proto.write;
    var writeln = proto.writeln;
    var readyState = getter(win.Document, 'readyState');
    var currentScript = getter(win.Document, 'currentScript');
    var scriptSrc = getter(win.HTMLScriptElement, 'src');
    var scriptAsync = getter(win.HTMLScriptElement, 'async');
    var opened = function(doc, args) {
      var result = apply(open, doc, args);
      listen(doc);
      return result;
    };
    // Written after loading, a document is opened first, as write does
    // itself; a script added by a script (async) may not reopen it.
    var writing = function(doc, how, args) {
      var script = read(currentScript, doc);
      if (read(readyState, doc) === 'complete' && !(script && read(scriptSrc, script) && read(scriptAsync, script))) {
        opened(doc, []);
      }
      var result = apply(how, doc, args);
      listen(doc);
      return result;
    };
    proto.open = function() { return opened(this, arguments); };
    proto.write = function() { return writing(this, write, arguments); };
    proto.writeln = function() { return writing(this, writeln, arguments); };
  };
  // A window a script opens (a popup) starts with an empty document of its
  // own, which the opener's script can use in the same call: it is cleaned
  // before open returns.
  var opens = function(win) {
    var open = win.open;
    if (typeof open !== 'function') {
      return;
    }
    win.open = function() {
      var opened = apply(open, this, arguments);
      if (opened) {
        clean(opened);
      }
      return opened;
    };
  };
  var clean = function(win) {
    try {
      var names = namesOf(win);
      for (var i = 0; i < names.length; ++i) {
        if (apply(test, webRtcName, [names[i]])) {
          delete win[names[i]];
        }
      }
      if (!apply(seenHas, seen, [win])) {
        apply(seenAdd, seen, [win]);
        reopens(win);
        opens(win);
      }
      listen(win.document);
      for (var k = 0; k < win.length; ++k) {
        clean(win[k]);
      }
    } catch (e) {
      // A window of another origin: its documents run this script themselves.
    }
  };
  var loaded = function(event) {
    var target = read(eventTarget, event);
    for (var i = 0; i < frameWindows.length; ++i) {
      try {
        var win = frameWindows[i] && read(frameWindows[i], target);
        if (win) {
          clean(win);
        }
        return;
      } catch (e) {
        // Not an element of this kind.
      }
    }
  };
  clean(window);
})();
)JS";

void closeWebRtc(QWebEngineProfile* profile) {
    QWebEngineScriptCollection* scripts = profile->scripts();
    if (!scripts->findScript(QLatin1String(kNoWebRtcScriptName)).isNull()) {
        return;
    }
    QWebEngineScript script;
    script.setName(QLatin1String(kNoWebRtcScriptName));
    script.setSourceCode(QLatin1String(kNoWebRtcSource));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    scripts->insert(script);
}

QWebEngineProfile* pageProfile() {
    // In memory only, like the default profile's pages had it.
    auto* profile = new QWebEngineProfile;
    closeSideRoutes(profile->settings());
    closeWebRtc(profile);
    return profile;
}

} // namespace

int joinConnectionGate(QWebEnginePage* page) {
    // The profile's settings too, for what the engine makes without a page
    // of ours.
    static const bool profileDone = [] {
        closeSideRoutes(QWebEngineProfile::defaultProfile()->settings());
        closeWebRtc(QWebEngineProfile::defaultProfile());
        return true;
    }();
    Q_UNUSED(profileDone)
    closeWebRtc(page->profile());
    closeSideRoutes(page->profile()->settings());
    closeSideRoutes(page->settings());
    hxplatform::ConnectionGate& gate = hxplatform::ConnectionGate::instance();
    const int client = gate.addPageClient();
    QObject::connect(page, &QObject::destroyed, [client] { hxplatform::ConnectionGate::instance().removePageClient(client); });
    QObject::connect(page, &QWebEnginePage::proxyAuthenticationRequired, page,
                     [client](const QUrl&, QAuthenticator* authenticator, const QString& proxyHost) {
                         // Only the gate is given the page's credentials; any
                         // other proxy's question stays unanswered.
                         const hxplatform::ConnectionGate& gate = hxplatform::ConnectionGate::instance();
                         if (gate.isRunning() && QHostAddress(proxyHost).isLoopback()) {
                             gate.answerProxyAuthentication(client, authenticator);
                         }
                     });
    return client;
}

CWebPage::CWebPage(QObject* parent) : QWebEnginePage(pageProfile(), parent), m_guard(new WebRequestGuard(this)) {
    // The page's profile goes with it (after it: children go after the page's own end).
    profile()->setParent(this);
    setUrlRequestInterceptor(m_guard);
    m_guard->setGateClient(joinConnectionGate(this));
    // Scripts open no window without the user's click: the program shows none.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
}

CWebPage::~CWebPage() {
    setUrlRequestInterceptor(nullptr);
}

void CWebPage::setBuiltPageFolders(const QStringList& folders) {
    m_builtPages = true;
    m_guard->setFileFolders(folders);
    // LocalContentCanAccessFileUrls stays on: a text shown with a file: base
    // address loads no file: address at all without it, not even its own
    // pictures. Scripts read no file: address all the same: the policy
    // allows them no connections and no frames.
    QWebEngineSettings* own = settings();
    own->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    own->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
}

void CWebPage::setHtml(const QString& html, const QUrl& baseUrl) {
    QWebEnginePage::setHtml(m_builtPages ? hxpreview::withBuiltPagePolicy(html) : html, baseUrl);
}

bool CWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // A built page changes only through the program's loads (of a text or
    // an address, given as typed): its scripts, links, refreshes and forms
    // could carry what the page holds anywhere. Its links open through the
    // click script (MyQWebEnginePage::OpenLinkInDefaultBrowser).
    if (m_builtPages && !(isMainFrame && type == NavigationTypeTyped)) {
        qDebug().noquote() << "built page navigation refused:" << url.toDisplayString();
        emit m_guard->requestRefused(url, QStringLiteral("Refused: a page the program builds stays as it is"));
        return false;
    }
    // Every navigation is checked for its host; the schemes a web page may
    // not reach are checked for its frames (the engine keeps a web page from
    // opening a file: or data: page in its place, and a text the program
    // shows arrives as data:).
    const QUrl from = isMainFrame ? QUrl() : this->url();
    const QString refused = m_guard->refusal(url, from);
    if (!refused.isEmpty()) {
        m_guard->reportRefusal(url, refused);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

namespace {

QString randomToken() {
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QStringLiteral("hx") + QString::fromLatin1(bytes.toHex());
}

// The origin of the page, as the messages carry it.
const char* const kOriginJs =
    "location.protocol + '//' + location.hostname + (location.port ? ':' + location.port : '')";

} // namespace

MyQWebEnginePage::MyQWebEnginePage(QObject* parent)
    : CWebPage(parent), scriptPrefix(jQueryPrefix()),
      pageName(QStringLiteral("name") + QString::number(qint64(std::rand()) * 100)) {}

MyQWebEnginePage::~MyQWebEnginePage() = default;

quint32 MyQWebEnginePage::scriptWorld() {
    return QWebEngineScript::ApplicationWorld;
}

QString MyQWebEnginePage::jQueryPrefix() {
    const QString path = hxDataFilePath(QStringLiteral("jquery/jquery-3.1.0.min.js"));
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        const int nul = bytes.indexOf('\0');
        if (nul >= 0) {
            bytes.truncate(nul);
        }
    }
    return QString::fromUtf8(bytes) + QStringLiteral("\nvar qt = { 'jQuery': jQuery.noConflict(true) };\n\n");
}

void MyQWebEnginePage::setParent(CPreviewView* view) {
    previewView = view;
}

void MyQWebEnginePage::setTheHtml(const QString& html, const QUrl& baseUrl) {
    QUrl base = baseUrl;
    base.setScheme(QStringLiteral("file"));
    CWebPage::setHtml(html, base);
    connect(this, &QWebEnginePage::loadFinished, this, qOverload<bool>(&MyQWebEnginePage::htmlSetted),
            Qt::UniqueConnection);
}

void MyQWebEnginePage::setUrl(const QUrl& url) {
    qDebug() << "setUrl::load";
    QWebEnginePage::setUrl(url);
}

void MyQWebEnginePage::htmlSetted(bool ok) {
    qDebug() << "void MyQWebEnginePage::htmlSetted( bool ok) { " << (ok ? "true" : "false");
    htmlSetted();
}

void MyQWebEnginePage::htmlSetted() {
    // One injection per setTheHtml.
    disconnect(this, &QWebEnginePage::loadFinished, this, qOverload<bool>(&MyQWebEnginePage::htmlSetted));
    qDebug() << "htmlSetted ))) " << loadCount << pageName;
    if (previewView && previewView->getCPreviewViewInited()) {
        emit previewView->pleaseUpdateMySize();
    }
    ++loadCount;
    m_token = randomToken();
    runJavaScript(composeScript(), scriptWorld());
}

QString MyQWebEnginePage::composeScript() const {
    const QString token = QLatin1Char('\'') + m_token + QLatin1Char('\'');
    const QString selector = QLatin1Char('\'') + imageSelector + QLatin1Char('\'');
    QString script = scriptPrefix;
    // Only events that the user caused are reported: a page script that
    // dispatches a click of its own reports nothing.
    script += QStringLiteral("function hxTrusted(e) { return !!(e && e.originalEvent && e.originalEvent.isTrusted); }\n");
    script += QStringLiteral("function theClick(e) {");
    if (return_mode == 1) {
        script += QStringLiteral(" if (hxTrusted(e)) { console.log(") + token +
                  QStringLiteral(" + ' ClckImgSrcdomain ' + ") + QLatin1String(kOriginJs) +
                  QStringLiteral(" + ' ClckImgSrc ' + qt.jQuery(this).attr('src')); }");
    } else if (return_mode == 2) {
        script += QStringLiteral(" if (hxTrusted(e)) { console.log(") + token +
                  QStringLiteral(" + ' ClckImgSrcdomain ClckImgSrc ' + ") + QLatin1String(kOriginJs) +
                  QStringLiteral(" + qt.jQuery(this).attr('data-srcFull')); }");
    }
    script += QStringLiteral(" }\n");
    if (OpenLinkInDefaultBrowser) {
        script += QStringLiteral("function linkClick(e) { if (hxTrusted(e)) { console.log(") + token +
                  QStringLiteral(" + ' ClickLink ' + qt.jQuery(this).attr('href')); } return false; }\n");
    }
    script += QStringLiteral("qt.jQuery(function() {\n  qt.jQuery(") + selector +
              QStringLiteral(").on('contextmenu', theClick).on('dblclick', theClick);\n");
    if (OpenLinkInDefaultBrowser) {
        script += QStringLiteral("  qt.jQuery('a[href]').on('click', linkClick);\n");
    }
    script += QStringLiteral("});\n");
    script += QStringLiteral("qt.jQuery(document).on('contextmenu', function(e) { e.preventDefault(); });\n");
    // Images the page adds later report clicks too, once the document has
    // stayed unchanged for 100 ms.
    script += QStringLiteral("var hxRebindTimer = null;\n"
                             "qt.jQuery('body').on('DOMSubtreeModified', function() {\n"
                             "  clearTimeout(hxRebindTimer);\n"
                             "  hxRebindTimer = setTimeout(function() {\n"
                             "    qt.jQuery(") +
              selector +
              QStringLiteral(").off('dblclick contextmenu').on('contextmenu', theClick).on('dblclick', theClick);\n"
                             "  }, 100);\n"
                             "});\n");
    return script;
}

void MyQWebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                                int lineNumber, const QString& sourceID) {
    Q_UNUSED(level)
    Q_UNUSED(lineNumber)
    Q_UNUSED(sourceID)
    qDebug() << "message   " << message << loadCount << pageName;
    const QString prefix = m_token + QLatin1Char(' ');
    if (m_token.isEmpty() || !message.startsWith(prefix)) {
        return;
    }
    const QString text = message.mid(prefix.size());
    if (OpenLinkInDefaultBrowser && text.leftRef(9) == QLatin1String("ClickLink")) {
        openClickedLink(text.mid(10));
        return;
    }
    if (!text.startsWith(QLatin1String("ClckImgSrcdomain"))) {
        return;
    }
    const QString rest = text.mid(16);
    const int marker = rest.indexOf(QLatin1String("ClckImgSrc"));
    const QString domain = (marker < 0 ? rest : rest.left(marker)).trimmed();
    if (marker <= 0) {
        return;
    }
    QString src = rest.mid(marker + 10).trimmed();
    if (RemoveLocalhostFromSrc) {
        src.remove(0, return_mode == 2 ? 7 : 17);
    }
    emit imageClicked(domain, src);
}

void MyQWebEnginePage::openClickedLink(const QString& href) {
    const QUrl url(href, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    bool allowed = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                   scheme == QLatin1String("mailto");
    // Local files (attachments of the record) open only when they exist.
    if (scheme == QLatin1String("file")) {
        allowed = QFileInfo(url.toLocalFile()).isFile();
    }
    if (!allowed) {
        qDebug() << "MyQWebEnginePage: link not opened" << url.toDisplayString();
        return;
    }
    hxplatform::openUrl(url);
}

LinkWebEnginePage::LinkWebEnginePage(QObject* parent) : CWebPage(parent) {}

bool LinkWebEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (type == NavigationTypeLinkClicked) {
        emit linkClicked(url);
        return false;
    }
    return CWebPage::acceptNavigationRequest(url, type, isMainFrame);
}
