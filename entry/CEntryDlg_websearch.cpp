// The "Web search" page of the entry form: the phrase and address edits,
// the marketplace searches run in a hidden page whose picture addresses are
// shown as a table in the web view, "Open URL", Back and Capture, and
// pictures clicked in the web view added to the item's main image list.

#include "entry/CEntryDlg.h"

#include "entry/WebSearchSites.h"
#include "images/CImageManager.h"
#include "images/CStorage.h"
#include "platform/LocalAddress.h"
#include "preview/CWView.h"
#include "preview/CWebPage.h"
#include "preview/WebRequestGuard.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CEListWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/FaIcon.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <cstdlib>
#include "settings/ProgramText.h"

namespace {

constexpr int kStampDatabase = 23;
constexpr int kUpdateIntervalMs = 25;

// Null settings or a missing style leaves the widget as Qt made it, so the page can also be built
// without a style.
void applyStyle(CAppSettings* settings, QWidget* widget, WidgetType kind) {
    const CAppStyle* style = settings ? settings->style.get() : nullptr;
    if (style) {
        style->setWidgetStyle(widget, DLG_EDITOR, kind);
    }
}

} // namespace

// ---- building the page ------------------------------------------------

void CEntryDlg::buildWebSearchControls(QWidget* page) {
    // Stored before the event filter goes in, because eventFilter() compares the watched object
    // with this pointer.
    m_pWebSearchPage = page;
    // Kept as text so that loadJQueryToPage() can run it again in each result page; a newly loaded
    // document has none of the earlier script state.
    m_jQueryScript = MyQWebEnginePage::jQueryPrefix();

    auto* label = new QLabel(t("Search phrase"), page);
    label->move(8, 0);
    label->resize(640, 18);
    applyStyle(m_pSettings, label, WT_LABEL);

    auto* phrase = new QLineEdit(page);
    phrase->move(8, 18);
    phrase->resize(640, 22);
    applyStyle(m_pSettings, phrase, WT_EDIT);
    // The order in m_webEdits matters: startSearch() reads the phrase at index 0 and
    // OnGoogleSearch() reads the address at index 1.
    m_webEdits << phrase;

    // The site buttons share one row and differ only in x. At 70 pixels wide, the places 8, 88 and
    // 168 leave gaps of 10 pixels.
    const auto siteButton = [this, page](const QString& text, int x) {
        auto* button = new QPushButton(text, page);
        button->resize(70, 20);
        button->move(x, 45);
        applyStyle(m_pSettings, button, WT_BUTTON);
        return button;
    };
    m_pEBayButton = siteButton(QStringLiteral("eBay"), 8);
    m_pAmazonButton = siteButton(QStringLiteral("Amazon"), 168);
    m_pDelcampeButton = siteButton(QStringLiteral("Delcampe"), 88);
    // For this document type Amazon is hidden and the other two swap places, Delcampe at 8 and
    // eBay at 88, so no hole is left in the row.
    if (m_pDataFile && m_pDataFile->doc.docType == kStampDatabase) {
        m_pAmazonButton->hide();
        m_pEBayButton->move(88, 45);
        m_pDelcampeButton->move(8, 45);
    }

    auto* hint = new QLabel(t("Double click or use Right Button on Image to Add it into list"), page);
    hint->resize(600, 20);
    applyStyle(m_pSettings, hint, WT_LABEL);
    // The label gets no position here, since it sits just above the image list;
    // placeWebSearchParts() and placeMainImageOnWebPage() move it there.
    m_pWebHintLabel = hint;

    m_pOpenUrlButton = new QPushButton(t("Open URL"), page);
    m_pOpenUrlButton->move(518, 70);
    m_pOpenUrlButton->resize(65, 22);
    applyStyle(m_pSettings, m_pOpenUrlButton, WT_BUTTON);

    const auto roundButton = [this, page](fa::icon glyph, double iconScale, int x) {
        auto* button = new AweasomePushButton(page, glyph, QColor(QStringLiteral("#B6B6B6")), iconScale, false, true);
        button->move(x, 70);
        button->resize(25, 22);
        // The button's own style sheet is read before the common style is applied and added back
        // afterwards, so the round look does not depend on what the common style does to the
        // sheet.
        const QString own = button->styleSheet();
        applyStyle(m_pSettings, button, WT_BUTTON);
        button->addStyleSheet(own);
        return button;
    };
    m_pWebBackButton = roundButton(fa::arrowleft, 0.5, 588);
    // The camera takes its icon scale from the Back button, so the Back button has to be created
    // first.
    m_pWebCaptureButton = roundButton(fa::camera, m_pWebBackButton->getIconScale(), 618);
    m_circleButtons << m_pWebCaptureButton << m_pWebBackButton;
    processCircleButtons(m_circleButtons, m_dScale);

    auto* address = new QLineEdit(page);
    address->move(8, 70);
    address->resize(500, 22);
    applyStyle(m_pSettings, address, WT_EDIT);
    // This only fills in the text. Nothing is loaded until the user presses "Open URL".
    address->setText(WebSearch::startPage(m_pSettings).toString());
    m_webEdits << address;

    // Created before the graphics view and therefore beneath it in the stacking order, as Qt puts
    // later siblings on top.
    m_pWebFrame = new QWidget(page);
    m_pWebFrame->move(9, 96);
    m_pWebFrame->resize(638, 288);
    applyStyle(m_pSettings, m_pWebFrame, WT_PANEL);

    // The scene has no parent, so releaseWebParts() must delete it. Deleting it also destroys the
    // proxy and the web view.
    m_pWebScene = new QGraphicsScene();
    m_pWebGraphicsView = new QGraphicsView(m_pWebScene, page);
    m_pWebGraphicsView->setFrameShape(QFrame::NoFrame);
    m_pWebGraphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pWebGraphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pWebGraphicsView->setDragMode(QGraphicsView::NoDrag);
    m_pWebGraphicsView->move(8, 95);
    m_pWebGraphicsView->resize(640, 290);
    // This scale holds only until wviewResize() sets a transform computed from the width of the
    // page stack.
    m_pWebGraphicsView->scale(0.6, 0.6);
    m_pWebGraphicsView->resize(1000, 500);
    applyStyle(m_pSettings, m_pWebGraphicsView, WT_PREVIEW);
    m_pWebGraphicsView->setAutoFillBackground(true);

    connect(m_pEBayButton, &QPushButton::clicked, this, &CEntryDlg::OnEBaySearch);
    connect(m_pAmazonButton, &QPushButton::clicked, this, &CEntryDlg::OnAmazonSearch);
    connect(m_pDelcampeButton, &QPushButton::clicked, this, &CEntryDlg::OnDelcampe);
    connect(m_pOpenUrlButton, &QPushButton::clicked, this, &CEntryDlg::OnGoogleSearch);
    connect(m_pWebBackButton, &QPushButton::clicked, this, &CEntryDlg::OnWebBack);
    connect(m_pWebCaptureButton, &QPushButton::clicked, this, &CEntryDlg::OnWebCaptured);

    // Repaints keep the web view in the scene current; they run only while
    // the page is shown (see eventFilter).
    m_pWviewUpdateTimer = new QTimer(this);
    m_pWviewUpdateTimer->setInterval(kUpdateIntervalMs);
    connect(m_pWviewUpdateTimer, &QTimer::timeout, this, &CEntryDlg::wviewUpdateTimerOut);
    // Unlike the repaint timer, this one survives releaseWebParts(). The check lets a rebuilt page
    // reuse it, without a second timer or a second connection to pageTimeout().
    if (!m_pPageTimeoutTimer) {
        m_pPageTimeoutTimer = new QTimer(this);
        m_pPageTimeoutTimer->setSingleShot(true);
        connect(m_pPageTimeoutTimer, &QTimer::timeout, this, &CEntryDlg::pageTimeout);
    }
    // The web view is not created here but on the first Show event, which this filter catches, so
    // a form whose search page stays closed does not pay for it.
    page->installEventFilter(this);

    // A page handed over from the previous form is shown again at once.
    if (m_pKeptWebPage) {
        ensureWebView();
    }
}

// Creates the web view once and puts it into the scene. It does nothing when a view exists or the
// scene is missing, so it can be called on every Show event.
void CEntryDlg::ensureWebView() {
    if (m_pWview || !m_pWebScene) {
        return;
    }
    // No parent is given because QGraphicsScene::addWidget() accepts a top-level widget; the proxy
    // it returns then owns the view.
    setWview(new CWView(m_pDataFile, nullptr));
    m_pWview->resize(1062, 479);
    m_pWview->move(2, 2);
    m_pWview->setZoomFactor(m_pWview->baseZoom);
    m_pWebProxy = m_pWebScene->addWidget(m_pWview);
    // QWebEngineView::settings() returns the settings of the view's current page, so these
    // attributes are set after setWview() has run initPage().
    QWebEngineSettings* settings = m_pWview->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    // The view has to load pictures, as the result table consists of them. The hidden search page
    // has this switched off.
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    reinitGscene(false);
    wviewResize(0);
}

// Makes the view current and gives it a page: the kept one if there is one, so its content carries
// on, otherwise a new one. A null view changes nothing.
void CEntryDlg::setWview(CWView* view) {
    if (!view) {
        return;
    }
    if (m_pWview) {
        // OnWebClick() is overloaded for QPixmap and QImage, so qOverload must name the one meant;
        // connect and disconnect have to name the same one.
        disconnect(m_pWview, &CWView::imageClicked, this, qOverload<QPixmap>(&CEntryDlg::OnWebClick));
        disconnect(m_pWview, &QWebEngineView::loadFinished, this, &CEntryDlg::wviewLoadFinished);
    }
    m_pWview = view;
    if (m_pKeptWebPage) {
        // The form owns the page it shows; it gives it up when it goes.
        m_pKeptWebPage->setParent(static_cast<QObject*>(view));
        view->initPage(m_pKeptWebPage);
    } else {
        view->initPage();
    }
    view->getMypage()->requestGuard()->setListedHosts(m_pSettings, WebSearch::siteEntries(m_pSettings));
    // Disconnecting first keeps one connection per signal even if the same view is passed twice.
    // With two, a single click would store the picture twice.
    disconnect(view, &CWView::imageClicked, this, qOverload<QPixmap>(&CEntryDlg::OnWebClick));
    disconnect(view, &QWebEngineView::loadFinished, this, &CEntryDlg::wviewLoadFinished);
    connect(view, &CWView::imageClicked, this, qOverload<QPixmap>(&CEntryDlg::OnWebClick));
    connect(view, &QWebEngineView::loadFinished, this, &CEntryDlg::wviewLoadFinished);
}

// Takes the web part down in a fixed order: repaints and events stop, the page is detached from
// the view, the scene is deleted, and then the pointers are cleared. A later
// buildWebSearchControls() can start afresh.
void CEntryDlg::releaseWebParts() {
    if (m_pWviewUpdateTimer) {
        m_pWviewUpdateTimer->stop();
        delete m_pWviewUpdateTimer;
        m_pWviewUpdateTimer = nullptr;
    }
    if (m_pWebSearchPage) {
        m_pWebSearchPage->removeEventFilter(this);
    }
    if (m_pWview) {
        // The page outlives the view: a rebuild of this form shows it again,
        // and the main window hands it to the next form.
        MyQWebEnginePage* page = m_pWview->getMypage();
        // QObject children die with their parent, so the page must leave the view before the scene
        // is deleted. After takeWebPage() the page has no parent already and is left alone.
        if (page && page->parent() == m_pWview) {
            page->setParent(static_cast<QObject*>(nullptr));
        }
        // A page handed out by takeWebPage() belongs to its receiver and is not kept. Any other
        // page is remembered, so that the next setWview() shows it again.
        m_pKeptWebPage = page == m_pGivenWebPage ? nullptr : page;
        disconnect(m_pWview, nullptr, this, nullptr);
    }
    delete m_pWebScene; // with the proxy and the web view in it
    m_pWebScene = nullptr;
    m_pWebProxy = nullptr;
    m_pWview = nullptr;
    m_pWebGraphicsView = nullptr;
    m_pWebFrame = nullptr;
    m_pWebSearchPage = nullptr;
    // The buttons are children of the page widget. disableWebReq() and pageTimeout() test these
    // pointers for null, so clearing them makes late calls harmless to the buttons.
    m_pEBayButton = m_pAmazonButton = m_pDelcampeButton = m_pOpenUrlButton = nullptr;
    m_pWebBackButton = m_pWebCaptureButton = nullptr;
    m_circleButtons.clear();
}

// Hands the page to the caller, who owns it from then on. It comes from the view if there is one,
// else from the kept pointer; null means there is no page.
MyQWebEnginePage* CEntryDlg::takeWebPage() {
    MyQWebEnginePage* page = m_pWview ? m_pWview->getMypage() : m_pKeptWebPage;
    if (!page) {
        return nullptr;
    }
    // The view keeps showing the page until the form goes, but no longer
    // owns it.
    page->setParent(static_cast<QObject*>(nullptr));
    // Remembered so that releaseWebParts() can tell this page from one the form should still keep.
    m_pGivenWebPage = page;
    if (m_pKeptWebPage == page) {
        m_pKeptWebPage = nullptr;
    }
    return page;
}

// qobject_cast returns null for a null pointer as well as for another type, so one null test by
// the caller covers both.
CImageManager* CEntryDlg::mainImageManager() const {
    return qobject_cast<CImageManager*>(m_pMainImageManager);
}

// Creates the web view on the first Show and runs the repaint timer only between Show and Hide.
// The event is passed on to the base class, so the page still handles it normally.
bool CEntryDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pWebSearchPage && m_pWebSearchPage) {
        if (event->type() == QEvent::Show) {
            ensureWebView();
            if (m_pWviewUpdateTimer) {
                m_pWviewUpdateTimer->start();
            }
        } else if (event->type() == QEvent::Hide && m_pWviewUpdateTimer) {
            m_pWviewUpdateTimer->stop();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- sizes --------------------------------------------------------------

void CEntryDlg::reinitGscene(bool) {
    if (!m_pWebGraphicsView) {
        return;
    }
    m_pWebGraphicsView->setFrameShape(QFrame::NoFrame);
    m_pWebGraphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pWebGraphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pWebGraphicsView->setDragMode(QGraphicsView::NoDrag);
    if (m_pWview) {
        // The scene rectangle uses the unscaled size of the web view, because the scaling is done
        // by the transform of the graphics view and not by the scene.
        m_pWebGraphicsView->setSceneRect(0, 0, m_pWview->width(), m_pWview->height());
    }
}

// Fits the web view to the page stack. With a stack of 662 by 640 and m_dScale 1, the visible
// height is 640 - 128 - 112 = 400, the web view becomes 1066 by 666, and k is 0.6. Scaled down,
// that is about 640 by 400 on screen.
void CEntryDlg::wviewResize(int extraWidth) {
    const int Wp = m_pPageStack->width();
    const int Hp = m_pPageStack->height();
    // Wp - 22 is a divisor below, so widths up to 22 must be refused: 22 would divide by zero and
    // less would give a negative height.
    if (Wp < 23 || !m_pWebGraphicsView) {
        return;
    }
    const int visibleHeight = int(Hp - 128 * m_dScale - 112);
    // The page is laid out 1066 pixels wide and scaled down to the view.
    if (m_pWview) {
        // Multiplying before the integer division keeps the precision: 400 * 1066 / 640 is 666,
        // whereas 400 / 640 alone would be 0.
        m_pWview->resize(extraWidth + 1066, visibleHeight * 1066 / (Wp - 22));
    }
    // The factor grows with the width in step with the layout: a stack 662 pixels wide gives 0.6,
    // one 1302 wide gives 1.2.
    const double k = (Wp - 22) * 0.6 / 640;
    m_pWebGraphicsView->setTransform(QTransform::fromScale(k, k));
    if (m_pWebProxy) {
        m_pWebGraphicsView->centerOn(m_pWebProxy);
    }
}

// The strip at the bottom where the main image list sits on web pages. A QRect made from two
// points includes both corners, hence the -1 and a width of Wp - 22. For 662 by 640 at scale 1, it
// starts at (8, 510) and measures 640 by 128, leaving 2 pixels below.
QRect CEntryDlg::webImageStrip() const {
    const int Wp = m_pPageStack->width();
    const int Hp = m_pPageStack->height();
    const int top = int(Hp - 128 * m_dScale - 2);
    return QRect(QPoint(8, top), QPoint(Wp - 15, top + int(128 * m_dScale) - 1));
}

void CEntryDlg::placeWebSearchParts() {
    const int r = m_pTabList->currentRow();
    // currentRow() is -1 when nothing is selected, and the page index might be negative too, so r
    // is also checked against zero and the page count.
    const bool onWebPages = r >= webSearchPageIndex() && r >= 0 && r < m_pages.size();
    if (m_pMainImageManager && m_pWebHintLabel) {
        if (onWebPages) {
            const QRect strip = webImageStrip();
            m_pMainImageManager->move(strip.topLeft());
            m_pMainImageManager->resize(strip.size());
        }
        // The hint follows the list on whatever page the list is, overlapping it by 2 pixels. With
        // the list at y 510 and a hint 20 high, the hint goes to y 492.
        m_pWebHintLabel->move(12, m_pMainImageManager->y() - m_pWebHintLabel->height() + 2);
    }
    if (m_pWebFrame) {
        // Keeps the frame one pixel smaller each way than the area wviewResize() computes: 639 by
        // 399 for a stack of 662 by 640 at scale 1.
        m_pWebFrame->resize(m_pPageStack->width() - 23, int(m_pPageStack->height() - 128 * m_dScale - 113));
    }
}

// There is one main image list for several pages, so it is moved to the page being shown. On its
// home page it gets its own rectangle back, on the web pages it gets the bottom strip.
void CEntryDlg::placeMainImageOnWebPage() {
    if (!m_pMainImageManager || !m_pDataFile || m_pages.size() < 2) {
        return;
    }
    const int r = m_pTabList->currentRow();
    // The list's own page is the page of its field, not always the first.
    const int home = m_pDataFile->doc.docHeader.value(2).page - 1;
    // Pages that are neither the home page nor a web page do not show the list, so it stays where
    // it was last.
    if (r < 0 || r >= m_pages.size() || (r != home && r < webSearchPageIndex())) {
        return;
    }
    // Has to come before move(), because setParent() puts a widget at (0, 0) of its new parent.
    m_pMainImageManager->setParent(m_pages.at(r));
    if (r == home) {
        m_pMainImageManager->move(m_mainImageRect.topLeft());
        m_pMainImageManager->resize(m_mainImageRect.size());
    } else {
        const QRect strip = webImageStrip();
        m_pMainImageManager->move(strip.topLeft());
        m_pMainImageManager->resize(strip.size());
    }
    if (m_pWebHintLabel) {
        m_pWebHintLabel->move(12, m_pMainImageManager->y() - m_pWebHintLabel->height() + 2);
    }
    // setParent() hides a widget, even under the same parent, so without this call the list would
    // vanish.
    m_pMainImageManager->show();
}

void CEntryDlg::wviewUpdateTimerOut() {
    if (m_pWebGraphicsView) {
        // A scroll area paints on its viewport, so the update must go there. update() only
        // schedules a repaint, and Qt merges requests that pile up between two paints.
        m_pWebGraphicsView->viewport()->update();
    }
}

void CEntryDlg::wviewLoadFinished(bool) {
    qDebug() << "wviewLoadFinished   !!!!!";
}

// ---- searches -----------------------------------------------------------

CWebPage* CEntryDlg::webPage() {
    if (!m_pWebPage) {
        m_pWebPage = new CWebPage(nullptr);
        m_pWebPage->requestGuard()->setListedHosts(m_pSettings, WebSearch::siteEntries(m_pSettings));
        QWebEngineSettings* settings = m_pWebPage->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        // Only the addresses of the pictures are collected from this page, so loading the pictures
        // themselves would just slow the search down.
        settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    }
    return m_pWebPage;
}

// Besides blocking clicks, the enabled state serves as the "no search is running" flag that
// pageTimeout() reads. Each way a search ends must therefore call this with false.
void CEntryDlg::disableWebReq(bool disable) {
    for (QPushButton* button : {m_pEBayButton, m_pAmazonButton, m_pDelcampeButton, m_pOpenUrlButton}) {
        if (button) {
            button->setDisabled(disable);
        }
    }
}

void CEntryDlg::OnEBaySearch() {
    startSearch(WebSearch::EBay);
}

void CEntryDlg::OnAmazonSearch() {
    startSearch(WebSearch::Amazon);
}

void CEntryDlg::OnDelcampe() {
    startSearch(WebSearch::Delcampe);
}

// Common entry of the site buttons. An empty phrase starts no search and only resets the scene; a
// number other than eBay or Amazon goes to Delcampe.
void CEntryDlg::startSearch(int site) {
    const QString phrase = m_webEdits.value(0) ? m_webEdits.at(0)->text() : QString();
    if (!phrase.isEmpty()) {
        if (m_pWview) {
            // Search results are shown 13 percent larger than ordinary pages; OnGoogleSearch()
            // goes back to the base zoom.
            m_pWview->setZoomFactor(m_pWview->baseZoom * 1.13);
            if (MyQWebEnginePage* page = m_pWview->getMypage()) {
                page->setReturn_mode(1);
            }
        }
        switch (site) {
        case WebSearch::EBay:
            checkEBay(phrase);
            break;
        case WebSearch::Amazon:
            checkAmazon(phrase);
            break;
        default:
            checkDelcampe(phrase);
            break;
        }
    }
    reinitGscene(false);
}

void CEntryDlg::checkEBay(QString phrase) {
    const QStringList words = WebSearch::searchWords(phrase);
    // A phrase can be non-empty and still yield no words. Returning here, before the buttons are
    // disabled, matters because no load would follow to enable them again.
    if (words.isEmpty()) {
        return;
    }
    if (m_pWview) {
        m_pWview->setFocus();
        m_pWview->setHtml(WebSearch::processingPage(phrase, WebSearch::EBay));
        m_pWview->show();
    }
    m_imageLinks.clear();
    // Tracking numbers drawn in this order.
    const int r1 = std::rand() % 9999;
    // r1 and r3 lie between 0 and 9998, r2 between 0 and 998. They are drawn in separate
    // statements since C++ does not fix the order in which call arguments are evaluated.
    const int r2 = std::rand() % 999;
    const int r3 = std::rand() % 9999;
    const QUrl url = WebSearch::searchAddress(WebSearch::EBay, WebSearch::siteHost(m_pSettings, WebSearch::EBay),
                                              words, r1, r2, r3);
    disableWebReq(true);
    // examineChildElements() picks its collecting script by this number once the page has loaded,
    // so it must be set before the load starts.
    m_nSearchSite = WebSearch::EBay;
    // Connected before load() so that the end of the load cannot be missed. UniqueConnection keeps
    // pageFinished() from running twice if a connection is still there.
    connect(webPage(), &QWebEnginePage::loadFinished, this, &CEntryDlg::pageFinished, Qt::UniqueConnection);
    webPage()->load(url);
    // The search now ends in pageFinished(), or in pageTimeout() if the user gives up when this
    // timer fires.
    m_pPageTimeoutTimer->start(WebSearch::kPageTimeoutMs);
}

// Runs the same steps as checkEBay(), but draws no numbers for the address and leaves focus and
// visibility of the view alone.
void CEntryDlg::checkAmazon(QString phrase) {
    const QStringList words = WebSearch::searchWords(phrase);
    if (words.isEmpty()) {
        return;
    }
    if (m_pWview) {
        m_pWview->setHtml(WebSearch::processingPage(phrase, WebSearch::Amazon));
    }
    m_imageLinks.clear();
    const QUrl url =
        WebSearch::searchAddress(WebSearch::Amazon, WebSearch::siteHost(m_pSettings, WebSearch::Amazon), words);
    disableWebReq(true);
    m_nSearchSite = WebSearch::Amazon;
    connect(webPage(), &QWebEnginePage::loadFinished, this, &CEntryDlg::pageFinished, Qt::UniqueConnection);
    webPage()->load(url);
    m_pPageTimeoutTimer->start(WebSearch::kPageTimeoutMs);
}

void CEntryDlg::checkDelcampe(QString phrase) {
    const QStringList words = WebSearch::searchWords(phrase);
    if (words.isEmpty()) {
        return;
    }
    if (m_pWview) {
        m_pWview->setHtml(WebSearch::processingPage(phrase, WebSearch::Delcampe));
    }
    m_imageLinks.clear();
    const QUrl url =
        WebSearch::searchAddress(WebSearch::Delcampe, WebSearch::siteHost(m_pSettings, WebSearch::Delcampe), words);
    disableWebReq(true);
    m_nSearchSite = WebSearch::Delcampe;
    connect(webPage(), &QWebEnginePage::loadFinished, this, &CEntryDlg::pageFinished, Qt::UniqueConnection);
    qDebug() << "Decakmple requrl: " << url.toString();
    webPage()->load(url);
    m_pPageTimeoutTimer->start(WebSearch::kPageTimeoutMs);
}

void CEntryDlg::pageFinished(bool ok) {
    m_pPageTimeoutTimer->stop();
    // The connection lasts for one search. A further load signal from the hidden page would
    // otherwise be taken for the result of a search.
    disconnect(m_pWebPage, &QWebEnginePage::loadFinished, this, &CEntryDlg::pageFinished);
    disableWebReq(false);
    if (ok) {
        m_imageLinks.clear();
        examineChildElements(m_pWebPage);
    } else if (m_pWview) {
        m_pWview->setHtml(WebSearch::failedPage());
    }
}

// Asks whether to give up a slow search. The answer 0 ends it; any other answer grants another
// full waiting period.
void CEntryDlg::pageTimeout() {
    const int answer = CInfoDlgWin::showAskMessageBox(
        t("Question"), t("Searching is not completed") + QStringLiteral("\r\n") +
                           t("Would you like to terminate search process?"),
        m_pSettings, nullptr);
    // The search ended while the question was open.
    if ((m_pEBayButton && m_pEBayButton->isEnabled()) || (m_pDelcampeButton && m_pDelcampeButton->isEnabled())) {
        return;
    }
    if (answer != 0) {
        // The timer is single-shot, so it has to be started again for the question to come back.
        m_pPageTimeoutTimer->start(WebSearch::kPageTimeoutMs);
        return;
    }
    // disconnect() returns true only if the connection still existed, which means the search had
    // not finished. It also has to precede Stop, as the aborted load would otherwise report to
    // pageFinished().
    if (m_pWebPage && disconnect(m_pWebPage, &QWebEnginePage::loadFinished, this, &CEntryDlg::pageFinished)) {
        m_pWebPage->triggerAction(QWebEnginePage::Stop);
        if (m_pWview) {
            m_pWview->setHtml(WebSearch::failedPage());
        }
        disableWebReq(false);
    }
}

void CEntryDlg::loadJQueryToPage(QWebEnginePage* page) {
    if (page) {
        // Uses the same script world as the collecting script, because scripts in different worlds
        // do not see each other's variables.
        page->runJavaScript(m_jQueryScript, QWebEngineScript::ApplicationWorld);
    }
}

// Loads the helper library, then runs the site's collecting script. The result arrives later
// through the callback, so the function returns before m_imageLinks is filled.
void CEntryDlg::examineChildElements(QWebEnginePage* page) {
    if (!page) {
        return;
    }
    loadJQueryToPage(page);
    const QString script = WebSearch::collectingScript(m_nSearchSite);
    if (script.isEmpty()) {
        return;
    }
    // The scripts run in a world of their own, out of the result page's
    // reach; what they return is only read as a list of strings.
    QPointer<CEntryDlg> self(this);
    // The form may be gone when the answer arrives. The QPointer then reads as null, and
    // m_bWebShutDown covers a form that still exists but has shut its web part down.
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self](const QVariant& result) {
        if (!self || self->m_bWebShutDown) {
            return;
        }
        self->m_imageLinks = WebSearch::linksFromResult(result);
        self->pageFinishedProcess(false);
    });
}

void CEntryDlg::pageFinishedProcess() {
    pageFinishedProcess(false);
}

void CEntryDlg::pageFinishedProcess(bool) {
    if (m_pWview) {
        // The table replaces the waiting page. Its pictures are loaded by the visible view, not by
        // the hidden page the addresses came from.
        m_pWview->setHtml(WebSearch::resultTable(m_imageLinks));
    }
}

// ---- Open URL, Back ------------------------------------------------------

void CEntryDlg::OnGoogleSearch() {
    reinitGscene(false);
    // Opens the address from the second edit. Despite the name of the method, no search engine
    // query is built here.
    const QString text = m_webEdits.value(1) ? m_webEdits.at(1)->text() : QString();
    if (!m_pWview) {
        return;
    }
    m_pWview->setZoomFactor(m_pWview->baseZoom);
    if (MyQWebEnginePage* page = m_pWview->getMypage()) {
        page->setReturn_mode(1);
    }
    if (text.isEmpty()) {
        // An empty address edit leads to the same start page that was put into the edit when the
        // controls were built.
        m_pWview->setUrl(WebSearch::startPage(m_pSettings));
        return;
    }
    // Tolerant mode lets QUrl repair small typing mistakes, such as encoding a space as %20.
    const QUrl address(WebSearch::openUrlText(text), QUrl::TolerantMode);
    // The host the user typed may be one of their own network; what its
    // pages name elsewhere is checked as any page's requests are.
    if (MyQWebEnginePage* page = m_pWview->getMypage()) {
        // Done before setUrl(), so the host is listed by the time of the first request. The list
        // is built anew from the settings plus this one host; hosts typed earlier are not in it.
        page->requestGuard()->setListedHosts(m_pSettings,
                                             WebSearch::siteEntries(m_pSettings) << hxplatform::hostEntry(address));
    }
    m_pWview->setUrl(address);
}

void CEntryDlg::OnWebBack() {
    if (m_pWview) {
        m_pWview->back();
    }
}

// ---- taking pictures ---------------------------------------------------

void CEntryDlg::OnWebClick(QPixmap pix) {
    qDebug() << "void CEntryDlg::OnWebClick( QPixmap pix) {";
    OnWebClick(pix.toImage());
}

// Checks for room in the list before storing, so a picture that could not be listed does not end
// up in the storage.
void CEntryDlg::OnWebClick(QImage image) {
    CImageManager* images = mainImageManager();
    if (!images) {
        return;
    }
    if (images->m_pImgList->count() >= images->m_nMaxCount) {
        CInfoDlgWin::showInfoMessageBox(t("Error"), t("You have added max number of images!"), m_pSettings, this);
        return;
    }
    storeWebImage(image);
}

void CEntryDlg::OnWebCaptured() {
    CImageManager* images = mainImageManager();
    // A full list is passed over silently here, whereas a click on a picture shows a message.
    if (!m_pWview || !images || images->m_pImgList->count() >= images->m_nMaxCount) {
        return;
    }
    // grab() renders the web view widget itself, so the capture has its laid-out size, around 1066
    // pixels wide, and not the reduced size seen on screen.
    storeWebImage(m_pWview->grab().toImage());
}

// Stores the picture first and lists it afterwards. The callers have already checked that the
// image manager exists, and this method relies on that.
void CEntryDlg::storeWebImage(const QImage& image) {
    CImageManager* images = mainImageManager();
    // addImage() takes a pointer to a non-const image, so it gets a copy. QImage shares its data
    // until one side is changed, which makes the copy cheap.
    QImage copy = image;
    // Without a storage the entry gets id -1, so this case takes the same error path as a picture
    // the storage refuses.
    const idNameImg entry = m_pStorage ? m_pStorage->addImage(&copy, QString()) : idNameImg{-1, QString()};
    if (entry.id < 0) {
        // Translated first, filled afterwards: the table holds the text with %1.
        CInfoDlgWin::showInfoMessageBox(QCoreApplication::applicationName(),
                                        t("The file %1 corrupted or is too large!").arg(QString()), m_pSettings,
                                        this);
        return;
    }
    images->addImage(entry, false);
}
