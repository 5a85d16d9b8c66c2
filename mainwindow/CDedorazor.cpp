// Construction, ownership and destruction of the main window's content, and
// the fixed frame it lays out.
#include "mainwindow/CDedorazor.h"

#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "platform/NetworkAccess.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/Folders.h"
#include "settings/StaticTranslate.h"
#include "views/CCategoryList.h"
#include "views/CListWidget.h"
#include "views/ICardDesigner.h"
#include "reports/CCardDesigner.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/AweasomePopupMenu.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CProgressDialog.h"
#include "widgets/InertText.h"
#include "online/OnlineNet.h"
#include "online/OnlineSettings.h"
#include "preview/CItemPreview.h"
#include "preview/PictureFetcher.h"
#include "preview/CPreviewView.h"
#include "preview/CWebPage.h"
#include "preview/WebRequestGuard.h"
#include "entry/CEntryDlgWin.h"
#include "statistics/StatsFace.h"
#include "sync/CDropBoxManager.h"

#include <QDir>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QMoveEvent>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QPointer>
#include <QSplitter>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>

CDedorazor* CDedorazor::pDedorazor = nullptr;

CDedorazor::AutoSaveSuspension::AutoSaveSuspension(CDedorazor* content) : m_content(content) {
    if (m_content) {
        m_content->stopTmr();
    }
}

CDedorazor::AutoSaveSuspension::~AutoSaveSuspension() {
    if (m_content) {
        m_content->startTmr();
    }
}

CDedorazor::CDedorazor(QWidget* parent) : QWidget(parent) {
    pDedorazor = this;
    // The card views draw and edit their layouts through the report designer.
    ICardDesigner::setFactory(&CCardDesigner::make);
    connect(&addOnWatchdog, &QTimer::timeout, this, &CDedorazor::slotDownloadDataClose);
    addOnWatchdog.setSingleShot(true);
    std::srand(uint(QDateTime::currentMSecsSinceEpoch()));

    settings = new CAppSettings(this);
    const bool settingsRead = settings->loadSettings();
    // Pictures fetched from addresses a page names follow the look-ups' rule
    // for hosts of this computer and its network, with the settings of now;
    // the connection gate learns the listed hosts at each check.
    hxpreview::setOutsideAddressCheck([settings = settings](const QUrl& url) {
        static hxplatform::ListedHostsRegistration listing;
        const OnlineSettings online = OnlineSettings::from(settings);
        listing.set(OnlineNet::listedHosts(online));
        return OnlineNet::scriptFetchRefusal(url, online);
    });
    clearTmpFolder();
    // A cloud install cut short is finished or undone before any database
    // is listed or opened.
    CDropBoxManager::finishCutInstall(settings);
    // The quick search joins its conditions with OR: one per searched field.
    quickSearch.flop = 1;
    quickSearch.op = CDataFile::foContains;
    quickSearch.fieldIndex = 0;

    buildStorageAndDatabase();
    installDialogRunners();

    loadingBarData = new CProgressDialog(this);
    loadingBarData->setStyleSheet(settings->style->dialogSheet);
    loadingBarData->setModal(true);
    connect(loadingBarData, &CProgressDialog::canceled, this, &CDedorazor::slotDownloadDataClose);

    buildNetwork();

    pStatusWidget = new CStatusWidget(this);
    pStatusWidget->resize(220, 44);
    pStatusWidget->setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; }"));

    pAutoSaveTimer = new QTimer(this);
    connect(pAutoSaveTimer, &QTimer::timeout, this, &CDedorazor::OnSaveAfterClosing);
    startTmr();

    pTextDocument = new InertTextDocument(this);

    buildViews();
    buildItemMenu();
    pStyleMenu = new QMenu(StaticTranslate::t(QStringLiteral("Style")), parent ? parent : this);
    layoutActionGroup = new QActionGroup(this);
    layoutActionGroup->setExclusive(true);
    pStyleGroup = new QActionGroup(this);
    pStyleGroup->setExclusive(true);
    fieldListMenu = new AweasomePopupMenuColumnar(nullptr);
    fieldListMenu->setObjectName(QStringLiteral("fieldListMenu"));
    fieldListMenu->setIconScale(0.5);
    pColumnAlignMenu = new AweasomePopupMenu(this);
    pTab = new CTab(datafile, this);
    setupRibbonMenus();
    buildStyleAndLayoutEntries();
    connectRibbon();
    connectViews();
    setupSorting();

    pLogoButton = new QPushButton(this);
    pLogoButton->resize(88, 44);
    pLogoButton->setStyleSheet(
        QStringLiteral("QWidget, QPushButton { background:transparent; border-image: url(%1logo1.png); }"
                       "                          QPushButton:hover { border-image: url(%1logo1h.png); }")
            .arg(settings->imagesPath));
    connect(pLogoButton, &QPushButton::clicked, this, &CDedorazor::OnLogo);
    pLogoButton->hide();

    // The first start writes the settings file, so the agreement check right
    // after construction (and the next start) finds it.
    if (!settingsRead && !QFileInfo::exists(settings->settingsFilePath())) {
        if (!settings->saveSettings()) {
            qDebug() << "CDedorazor: cannot write the settings file:" << settings->errorString();
        }
    }

    // The frame comes before the theme, so that the first styling run and
    // the first control state reach the bars and the content host.
    buildFrame();
    applyStoredThemeAndLayout();
    runStartupTasks();
}

CWebPage* CDedorazor::reportPage() {
    // The first web page waits for the web engine's helper processes: the
    // page of the reports is made when a report is first shown, not before
    // the window's first paint.
    if (!pReportPage) {
        pReportPage = new CWebPage(this);
        pReportPage->requestGuard()->setListedHosts(settings);
        pReportPage->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, true);
        connect(pReportPage, &QWebEnginePage::loadFinished, this, &CDedorazor::OnGFPDFLoadFinished);
    }
    return pReportPage;
}

CDedorazor::~CDedorazor() {
    hxpreview::setOutsideAddressCheck(nullptr);
    // Thumbnail tasks still running write into the store's tables.
    if (m_pStorage) {
        m_pStorage->waitForThumbTasks();
    }
    if (QWidget* window = this->window(); window && window != this) {
        if (window->isMaximized()) {
            settings->windowWidth = -5;
        } else if (window->isFullScreen()) {
            settings->windowWidth = -7;
        } else {
            settings->windowWidth = window->width();
        }
        settings->windowHeight = window->height();
        settings->windowX = window->x();
        settings->windowY = window->y();
    }
    if (pMainSplitter && pMainSplitter->sizes().size() >= 2) {
        settings->splitter1Size1 = pMainSplitter->sizes().at(0);
        settings->splitter1Size2 = pMainSplitter->sizes().at(1);
    }
    if (pRightSplitter && pRightSplitter->sizes().size() >= 2) {
        settings->splitter2Size1 = pRightSplitter->sizes().at(0);
        settings->splitter2Size2 = pRightSplitter->sizes().at(1);
    }
    if (!settings->saveSettings()) {
        qDebug() << "CDedorazor: cannot write the settings file:" << settings->errorString();
    }
    deleteEdlg();
    delete pEntryWebPage;
    pEntryWebPage = nullptr;
    for (QAction* action : qAsConst(cardActions)) {
        disconnect(action, &QAction::triggered, this, &CDedorazor::OnCatChange);
        delete action;
    }
    cardActions.clear();
    // Hiding the views makes them read the database (header sizes), so they
    // are hidden while it still exists.
    hide();
    // The views read the database while they are destroyed (the grid asks
    // its model for the columns), so they go before it.
    QPointer<QSplitter> inner = pRightSplitter;
    delete pMainSplitter;
    delete inner.data();
    pMainSplitter = nullptr;
    pRightSplitter = nullptr;
    listWidget = nullptr;
    catList = nullptr;
    itemPreview = nullptr;
    delete datafile;
    datafile = nullptr;
    doc = nullptr;
    pDocFilter = nullptr;
    delete pStorageSettings;
    pStorageSettings = nullptr;
    delete fieldListMenu;
    fieldListMenu = nullptr;
    if (pDedorazor == this) {
        pDedorazor = nullptr;
    }
}

void CDedorazor::buildStorageAndDatabase() {
    pStorageSettings = new CStorageSettings;
    pStorageSettings->tmpFolder = getTmpPath();
    m_pStorage = new CStorage(this, *pStorageSettings);

    datafile = new CDataFile(m_pStorage, settings, false);
    datafile->noImage.load(settings->imagesPath + QStringLiteral("noimage.png"));
    datafile->setFormulaTimeLimit(settings->formulaTimeLimit());
    doc = &datafile->doc;
    pDocFilter = &datafile->localData;
}

void CDedorazor::buildNetwork() {
    pUpdateManager = new hxplatform::NetworkAccess(hxplatform::ReplyKind::Notice, hxplatform::ConnectionGate::Reach::Endpoint, this);
    connect(pUpdateManager, &QNetworkAccessManager::finished, this, &CDedorazor::replyFinished);
    pBannerManager = new hxplatform::NetworkAccess(hxplatform::ReplyKind::Notice, hxplatform::ConnectionGate::Reach::Endpoint, this);
    connect(pBannerManager, &QNetworkAccessManager::finished, this, &CDedorazor::replyFinishedBan);
    addOnManager = new hxplatform::NetworkAccess(hxplatform::ReplyKind::AddOn, hxplatform::ConnectionGate::Reach::Endpoint, this);
}

void CDedorazor::buildViews() {
    pMainSplitter = new QSplitter(Qt::Horizontal, this);
    pRightSplitter = new QSplitter(Qt::Horizontal, this);
    listWidget = new CListWidget(m_pStorage, settings, datafile, &quickSearch, pRightSplitter);
    listWidget->setRowHeightSource([this] { return gridRowHeight; });
    catList = new CCategoryList(settings, pMainSplitter);
    catList->setContextMenuPolicy(Qt::CustomContextMenu);
    listWidget->setCategoryChoice(catList->categoryChoice());
    itemPreview = new CItemPreview(datafile, settings, pRightSplitter);
    itemPreview->setPreviewSetup([](CPreviewView* view) {
        view->setRemoveLocalhostFromSrc(false);
        view->setReturnMode(2);
        view->setOpenLinkInDefaultBrowser(true);
    });
    itemPreview->setAutosaveHooks({[this] { stopTmr(); }, [this] { startTmr(); }});
    itemPreview->setStatsFace(std::make_unique<StatsFace>(datafile, settings));
    pMainSplitter->addWidget(catList);
    pMainSplitter->addWidget(pRightSplitter);
    listWidget->setAcceptDrops(true);
    pRightSplitter->addWidget(listWidget);
    pRightSplitter->addWidget(itemPreview);
    listWidget->setMinimumHeight(32);
    itemPreview->setMinimumHeight(28);
    catList->setMinimumWidth(100);
    listWidget->setMinimumWidth(150);
    itemPreview->setMinimumWidth(200);
    catList->tree->setColumnCount(1);
    catList->tree->setHeaderHidden(true);
    // The workspace shows in the content host while a database is open.
    pMainSplitter->hide();
}

void CDedorazor::buildFrame() {
    pMainLayout = new QHBoxLayout(this);
    pMainLayout->setContentsMargins(0, 0, 0, 0);
    pMainLayout->setSpacing(0);

    pLeftBar = new QWidget(this);
    pLeftBar->setStyleSheet(QStringLiteral("background: black;"));
    pLeftBar->setFixedWidth(50);
    pLeftBarLayout = new QVBoxLayout(pLeftBar);
    pLeftBarLayout->setAlignment(Qt::AlignTop);
    pLeftBarLayout->setContentsMargins(0, 0, 0, 0);
    pLeftBarLayout->setSpacing(0);
    pMainLayout->addWidget(pLeftBar);
    initMainMenu_leftBar();

    pRightColumn = new QWidget(this);
    pRightColumn->setStyleSheet(QStringLiteral("background: white;"));
    pRightLayout = new QVBoxLayout(pRightColumn);
    pRightLayout->setContentsMargins(0, 0, 0, 0);
    pRightLayout->setSpacing(0);
    pTab->setParent(pRightColumn);
    pTab->setStyleSheet(QStringLiteral("background-color: white"));
    pTab->setMinimumHeight(topBarHeight);
    pTab->setMaximumHeight(topBarHeight);
    pRightLayout->addWidget(pTab);
    pContentHost = new QWidget(pRightColumn);
    pContentHost->setStyleSheet(QStringLiteral("background: gray"));
    pContentLayout = new QHBoxLayout(pContentHost);
    pContentLayout->setContentsMargins(0, 0, 0, 0);
    pContentLayout->setSpacing(0);
    pRightLayout->addWidget(pContentHost, 1);
    pMainLayout->addWidget(pRightColumn, 1);

    pStatusWidget->raise();
    placeStatusLine();
    // The program starts with the database manager's bar in place of the ribbon.
    showDatabaseManagerTopBar();
}

void CDedorazor::placeStatusLine() {
    // Bottom left of the content, above everything else.
    const int left = pLeftBar ? pLeftBar->width() : 0;
    pStatusWidget->move(left + 8, height() - pStatusWidget->height() - 4);
    pStatusWidget->raise();
}

void CDedorazor::updateHxTitle() {
    appTitle = QStringLiteral("Hoardex");
    if (QWidget* window = this->window()) {
        window->setWindowTitle(appTitle);
    }
}

void CDedorazor::leaveEvent(QEvent* event) {
    if (pTab) {
        pTab->leaveEvent();
    }
    QWidget::leaveEvent(event);
}

void CDedorazor::listenUPDParam(QString text) {
    // The database manager waits for the user in the window's content, with
    // autosave suspended for its command, but no box of its own is up: what
    // is handed over then is taken as beside an open database.
    const bool managerWaits = managerRunning && !QApplication::activeModalWidget();
    if (autoSaveSuspended && !managerWaits) {
        qDebug() << "listenUPDParam: a dialog is open, not taken:" << text;
        return;
    }
    // Autosave stays suspended while the manager's command runs.
    const auto resumeAutosave = [this, managerWaits] {
        if (managerWaits) {
            stopTmr();
        } else {
            startTmr();
        }
    };
    // Desktop URLs are percent-encoded; plain paths are taken as they are.
    QString path = text.startsWith(QLatin1String("file:")) ? QUrl(text).toLocalFile() : text;
    if (!path.isEmpty()) {
        // A package folder My.hx holding a file My.hx stands for that file.
        const QFileInfo info(path);
        const QString candidate = path + QLatin1Char('/') + info.fileName();
        if (info.fileName() != QFileInfo(info.path()).fileName() && QFileInfo::exists(candidate)) {
            path = candidate;
        }
    }
    if (path.isEmpty()) {
        return;
    }
    // A database is known by its signature, whatever its name: a renamed
    // copy, or an older ".shx" or ".bhx" file.
    QString reason;
    if (!CDataFile::recognizeFile(path, &reason)) {
        qWarning() << "Not opened:" << path << reason;
        // Another file handed over while the box is up is not taken.
        stopTmr();
        inform(InertText::asTyped(StaticTranslate::t(QStringLiteral("%1 cannot be opened: %2."))
                                      .arg(QDir::toNativeSeparators(path), StaticTranslate::t(reason))),
               StaticTranslate::t(QStringLiteral("Open")));
        resumeAutosave();
        return;
    }
    const bool open = !datafile->isDocEmpty();
    // Asked once: the manager shown for an open database with changes has
    // asked already, and a "No" there stands.
    if (open && datafile->localData.modified && !(managerWaits && saveDeclined)) {
        // Cancel, or a box closed by its window button, keeps this database
        // open with its changes, and so does a save that failed. On the way
        // to the relaunch autosave stays suspended: after "No" nothing may
        // save the changes on the way out.
        stopTmr();
        const int answer = askChoice(StaticTranslate::t(QStringLiteral("Would you like to save changes?")),
                                     StaticTranslate::t(QStringLiteral("Warning")));
        if (answer == 0) {
            OnSaveDoc();
        }
        if (answer < 0 || (answer == 0 && datafile->localData.modified)) {
            resumeAutosave();
            return;
        }
    }
    const QFileInfo info(path);
    qDebug() << "listenUPDParam: database handed over:" << info.absoluteFilePath();
    settings->addDatabase(info.absoluteFilePath(), true);
    // An open database keeps its own file name (pointing it at the other
    // file would make the next save write this database over that one): the
    // handed-over file opens in a new process. So does one handed to a
    // window that runs without a database (the manager shown): the start-up
    // tick that opens a named file has passed.
    if (open || startTickPassed) {
        relaunchWith(info.absolutePath(), info.fileName());
        return;
    }
    datafile->setCFileName(info.fileName());
    datafile->setCFilePath(info.absolutePath());
}

void CDedorazor::OnSendLogs(bool silent) {
    qDebug() << "OnSendLogs()";
    qDebug() << "Save LOGS to file";
    const QString title = StaticTranslate::t(QStringLiteral("Message"));
    if (!m_logSender) {
        if (!silent) {
            inform(StaticTranslate::t(QStringLiteral("The logs were not sent.")) + QStringLiteral("\r\n") +
                       StaticTranslate::t(QStringLiteral("No report address is set.")),
                   title);
        }
        return;
    }
    m_logSender([this, silent, title](bool sent, const QString& reason) {
        if (silent) {
            return;
        }
        if (sent) {
            inform(StaticTranslate::t(QStringLiteral("Log sent")), title);
        } else {
            inform(InertText::asTyped(StaticTranslate::t(QStringLiteral("The logs were not sent.")) +
                                      QStringLiteral("\r\n") + reason),
                   title);
        }
    });
}

void CDedorazor::moveEvent(QMoveEvent* event) {
    qDebug() << "CDedorazor::moveEvent ( QMoveEvent * event )";
    QWidget::moveEvent(event);
}

int CDedorazor::ask(const QString& text, const QString& title) {
    if (m_ask) {
        return m_ask(text, title);
    }
    return CInfoDlgWin::showAskMessageBox(title, text, settings, this);
}
