/*
 * Shows texts and addresses on a page made at first need, and answers a click on an image with the
 * fetched picture. Both initPage forms end in adopt, which connects the page's clicks to
 * emitImageClicked; setHtml and setUrl call initPage first, so they can rely on m_page.
 */
#include "preview/CWView.h"

#include "database/CDataFile.h"
#include "platform/NetworkAccess.h"
#include "preview/CWebPage.h"
#include "preview/WebRequestGuard.h"
#include "preview/PictureFetcher.h"

#include <QDebug>

CWView::CWView(CDataFile* db, QWidget* parent) : QWebEngineView(parent), database(db) {}

CWView::~CWView() = default;

void CWView::initPage() {
    if (m_page) {
        return;
    }
    adopt(new MyQWebEnginePage(this));
}

// A null page is ignored and the view keeps what it has.
void CWView::initPage(MyQWebEnginePage* page) {
    if (page) {
        adopt(page);
    }
}

void CWView::adopt(MyQWebEnginePage* page) {
    m_page = page;
    setPage(page);
    page->RemoveLocalhostFromSrc = false;
    page->requestGuard()->setListedHosts(database ? database->settings : nullptr);
    // UniqueConnection keeps a page adopted twice from reporting each click twice.
    connect(page, &MyQWebEnginePage::imageClicked, this, &CWView::emitImageClicked, Qt::UniqueConnection);
}

void CWView::setHtml(const QString& html) {
    initPage();
    m_page->setTheHtml(html, QUrl());
}

// htmlSetted removes the loadFinished connection when it runs, so every call has to make it again.
void CWView::setUrl(const QUrl& url) {
    initPage();
    m_page->setUrl(url);
    // Pictures of an opened page are taken like those of a shown text: the
    // click script is injected once the page has loaded.
    connect(m_page, &QWebEnginePage::loadFinished, m_page, qOverload<bool>(&MyQWebEnginePage::htmlSetted),
            Qt::UniqueConnection);
}

void CWView::emitImageClicked(QString host, QString path) {
    qDebug() << "CWView::emitImageClicked(QString path) {";
    // A relative address is resolved against the page it was clicked in.
    QUrl base = m_page ? m_page->url() : QUrl();
    if (!base.isValid() || base.scheme().isEmpty() || base.scheme() == QLatin1String("data")) {
        // Without the closing slash, resolving a relative path would replace the last path segment
        // of host.
        base = QUrl(host.endsWith(QLatin1Char('/')) ? host : host + QLatin1Char('/'));
    }
    const QUrl address = base.resolved(QUrl(path, QUrl::TolerantMode));
    // Made at the first click and reused for later ones; the view owns it.
    if (!m_network) {
        m_network = new hxplatform::NetworkAccess(hxplatform::ReplyKind::Picture, this);
    }
    emit imageClicked(hxpreview::getImagePixmap(m_network, address, pictureTimeoutMs));
}

void CWView::focusOutEvent(QFocusEvent* event) {
    QWebEngineView::focusOutEvent(event);
}
