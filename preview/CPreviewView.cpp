#include "preview/CPreviewView.h"

#include "database/CDataFile.h"
#include "preview/BuiltPage.h"
#include "preview/CWebPage.h"
#include "preview/WebRequestGuard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {

// The height of the page's content. The root's scrollHeight never falls
// below the view's own height (and a page without a doctype stretches its
// root and body to the view), so a shorter page that follows a longer one
// would keep the taller view: the content's extent is measured instead.
const QString kHeightScript = QStringLiteral(
    "(function() {"
    " var b = document.body; if (!b) { return document.documentElement.scrollHeight; }"
    " var r = document.createRange(); r.selectNodeContents(b);"
    " var bottom = r.getBoundingClientRect().bottom;"
    " for (var i = 0; i < b.children.length; ++i) {"
    "  var c = b.children[i]; var s = getComputedStyle(c);"
    "  if (s.position == 'fixed' || s.display == 'none') { continue; }"
    "  bottom = Math.max(bottom, c.getBoundingClientRect().bottom + (parseFloat(s.marginBottom) || 0));"
    " }"
    " var bs = getComputedStyle(b);"
    " bottom += window.scrollY + (parseFloat(bs.paddingBottom) || 0) + (parseFloat(bs.borderBottomWidth) || 0)"
    "  + (parseFloat(bs.marginBottom) || 0);"
    " return Math.ceil(bottom);"
    "})();");

} // namespace

CPreviewView::CPreviewView(CDataFile* db, QWidget* parent) : QWebEngineView(parent), database(db) {
    setMouseTracking(true);
    setPage(new MyQWebEnginePage(this));
}

CPreviewView::~CPreviewView() {
    initMarker = 0;
    // Height answers still pending are delivered when the page goes. It goes
    // here, while the view is whole, and the answers find it closing.
    m_closing = true;
    if (QWebEnginePage* own = page(); own && own->parent() == this) {
        delete own;
    }
}

void CPreviewView::setPage(QWebEnginePage* newPage) {
    // The view deletes a page it made itself; QPointer notices that.
    QPointer<QWebEnginePage> old(page());
    auto* clickPage = qobject_cast<MyQWebEnginePage*>(newPage);
    if (!clickPage) {
        qWarning() << "CPreviewView::setPage: not a MyQWebEnginePage";
        return;
    }
    QWebEngineView::setPage(clickPage);
    if (old && old != newPage) {
        delete old.data();
    }
    clickPage->QWebEnginePage::setHtml(QString(), QUrl());
    clickPage->setBuiltPageFolders(hxpreview::itemPageFolders(QUrl(), database));
    clickPage->setParent(this);
    // Links followed from the item page reach the hosts the user listed.
    clickPage->requestGuard()->setListedHosts(database ? database->settings : nullptr);
    disconnect(m_clickConnection);
    m_clickConnection = connect(clickPage, &MyQWebEnginePage::imageClicked, this, &CPreviewView::emitImageClicked);
    jQueryInjected = false;
}

void CPreviewView::setHtml(const QString& html, const QUrl& baseUrl, int returnMode) {
    auto* clickPage = qobject_cast<MyQWebEnginePage*>(page());
    if (!clickPage) {
        setPage(new MyQWebEnginePage(this));
        clickPage = qobject_cast<MyQWebEnginePage*>(page());
    }
    clickPage->setReturn_mode(returnMode);
    // Item pages come from templates: their files are the template's, the
    // bundled scripts and the database's pictures.
    clickPage->setBuiltPageFolders(hxpreview::itemPageFolders(baseUrl, database));
    clickPage->setTheHtml(html, baseUrl);
    jQueryInjected = false;
}

void CPreviewView::setRemoveLocalhostFromSrc(bool on) {
    if (auto* clickPage = qobject_cast<MyQWebEnginePage*>(page())) {
        clickPage->RemoveLocalhostFromSrc = on;
    }
}

void CPreviewView::setOpenLinkInDefaultBrowser(bool on) {
    if (auto* clickPage = qobject_cast<MyQWebEnginePage*>(page())) {
        clickPage->OpenLinkInDefaultBrowser = on;
    }
}

void CPreviewView::setReturnMode(int mode) {
    if (auto* clickPage = qobject_cast<MyQWebEnginePage*>(page())) {
        clickPage->setReturn_mode(mode);
    }
}

void CPreviewView::resizeMinHeigh(int width, int minHeight) {
    minHeight = qMax(0, minHeight);
    QPointer<CPreviewView> view(this);
    page()->runJavaScript(kHeightScript, MyQWebEnginePage::scriptWorld(), [view, width, minHeight](const QVariant& answer) {
        if (view && !view->m_closing) {
            view->applyHeight(width, minHeight, answer, true);
        }
    });
}

void CPreviewView::applyHeight(int width, int minHeight, const QVariant& answer, bool recheck) {
    int height = answer.toInt();
    if (!recheck) {
        qDebug() << "Fail to setup content height so need to call JS with timer, new height: " << height;
    }
    if (height < minHeight) {
        height = minHeight;
        // Content that is still loading (pictures, fonts) may grow the page.
        if (recheck) {
            QTimer::singleShot(1000, this, [this, width, minHeight] {
                QPointer<CPreviewView> view(this);
                page()->runJavaScript(kHeightScript, MyQWebEnginePage::scriptWorld(),
                                      [view, width, minHeight](const QVariant& later) {
                                          if (view && !view->m_closing) {
                                              view->applyHeight(width, minHeight, later, false);
                                          }
                                      });
            });
        }
    }
    resize(width, height);
}

void CPreviewView::emitImageClicked(QString hostName, QString src) {
    qDebug() << "CPreviewView::emitImageClicked(QString src)";
    emit imageClicked(hostName, src);
}

void CPreviewView::leaveEvent() {
    const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (children.isEmpty()) {
        return;
    }
    QCoreApplication::postEvent(children.first(), new QMouseEvent(QEvent::MouseMove, QPointF(-10, -10), Qt::NoButton,
                                                                  Qt::NoButton, Qt::NoModifier));
}

void CPreviewView::previewAbsoluteImagesUpdateMarginTop(int value) {
    if (jQueryText.isEmpty()) {
        jQueryText = MyQWebEnginePage::jQueryPrefix();
    }
    if (!jQueryInjected) {
        page()->runJavaScript(jQueryText, MyQWebEnginePage::scriptWorld());
        jQueryInjected = true;
    }
    page()->runJavaScript(
        QStringLiteral("qt.jQuery('img[data-need_top_margin_when_scroll_perview]').parent().css(\"top\", \"") +
            QString::number(value) + QStringLiteral("px\");"),
        MyQWebEnginePage::scriptWorld());
}

void CPreviewView::mousePressEvent(QMouseEvent* event) {
    qDebug() << "mousePressEvent(QMouseEvent *event) {";
    QWidget::mousePressEvent(event);
}

void CPreviewView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Image double clicks are reported by the page's injected handler.
    QWidget::mouseDoubleClickEvent(event);
}

void CPreviewView::wheelEvent(QWheelEvent* event) {
    // Passed on to the panel's scroll area: the page itself never scrolls.
    QWidget::wheelEvent(event);
}

void CPreviewView::leaveEvent(QEvent* event) {
    QWebEngineView::leaveEvent(event);
    leaveEvent();
}

void CPreviewView::contextMenuEvent(QContextMenuEvent* event) {
    Q_UNUSED(event)
}
