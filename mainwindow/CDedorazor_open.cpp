// Opening a database: the database manager inside the window, loading the
// chosen file (its password asked first), the relaunch when a database is
// already open, record ids and the first selection.
#include "mainwindow/CDedorazor.h"

#include "mainwindow/COpenFileDlg.h"
#include "mainwindow/COpenFileDlgWin.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "platform/WebEngineGate.h"
#include "preview/CItemPreview.h"
#include "preview/PreviewFaces.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/FileFunctions.h"
#include "settings/StaticTranslate.h"
#include "sync/BackupCommands.h"
#include "views/CCategoryList.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomeDropDownComboBox.h"
#include "widgets/AweasomeFastSearch.h"
#include "widgets/AweasomeLineEdit.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CProgressDialog.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLayoutItem>
#include <QProcess>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include "settings/ProgramText.h"
#include "widgets/InertText.h"

namespace {

const char* const kRelaunchMarker = "HXRelaunched";
const char* const kRelaunchUsed = "FileOpenedAfterRelaunch";

// Holds back the repaints of a window (not of its own dialogs, which are
// windows of their own) while it lives, and gives it back the state it had.
class WindowRepaintsHeld {
public:
    explicit WindowRepaintsHeld(QWidget* window) : m_window(window), m_enabled(window->updatesEnabled()) {
        m_window->setUpdatesEnabled(false);
    }
    ~WindowRepaintsHeld() { m_window->setUpdatesEnabled(m_enabled); }
    WindowRepaintsHeld(const WindowRepaintsHeld&) = delete;
    WindowRepaintsHeld& operator=(const WindowRepaintsHeld&) = delete;

private:
    QWidget* m_window;
    bool m_enabled;
};

} // namespace

bool CDedorazor::startTickOpens = true;
int CDedorazor::loadBoxDelayMs = 500;

void CDedorazor::relaunchWith(const QString& folder, const QString& fileName) {
    const QStringList arguments{QString::fromLatin1(kRelaunchMarker), folder, fileName};
    const QString program = QCoreApplication::applicationFilePath();
    if (m_relauncher) {
        m_relauncher(program, arguments);
        return;
    }
    QCoreApplication::quit();
    QProcess relaunch;
    relaunch.setProgram(program);
    relaunch.setArguments(arguments);
    relaunch.setProcessEnvironment(hxplatform::environmentForPrograms());
    if (!relaunch.startDetached()) {
        qDebug() << "CDedorazor: cannot start" << program;
    }
}

void CDedorazor::OnOpenDoc(bool isSkipDlg) {
    if (!datafile || !settings) {
        return;
    }
    // A second request while the manager waits for the user (the Open
    // button pressed again) keeps the one that runs.
    if (managerRunning) {
        return;
    }
    stopTmr();
    if (!isSkipDlg && !datafile->isDocEmpty() && datafile->localData.modified) {
        if (ask(t("Would you like to save changes?"), t("Warning")) != 0) {
            // New and the template gallery in the manager do not ask again.
            saveDeclined = true;
        } else {
            OnSaveDoc();
            // A save that failed (or was cancelled) keeps the database open,
            // so the changes it holds are not lost with it.
            if (datafile->localData.modified) {
                startTmr();
                return;
            }
        }
    }
    qDebug() << "OnOpenDoc datafile->getCFileName(): " << datafile->getCFileName()
             << " ;  datafile->getCFilePath(): " << datafile->getCFilePath();
    if (isSkipDlg) {
        initDatabaseManagerTopBar();
        previewsStale = false;
        hideDatabaseManagerTopBar();
        setContentWidget(pMainSplitter);
        const bool opened = loadDocument(true);
        if (opened) {
            restoreViewState();
        }
        endOpenDoc();
        if (!opened) {
            reopenManager();
        }
        return;
    }

    if (settings->firstStart) {
        OnPreferences();
    }
    bool created = false;
    if (pDbManagerWin) {
        pDbManagerWin->show();
    } else {
        pDbManagerWin = new COpenFileDlgWin(datafile, settings, this);
        pDbManagerWin->hide();
        pDbManagerWin->getContent()->showColIcon(false);
        clearRedesignContentLayput();
        pContentLayout->addWidget(pDbManagerWin);
        pDbManagerWin->show();
        if (fullScreen) {
            window()->showFullScreen();
            fullScreen = false;
        }
        initDatabaseManagerTopBar();
        connect(pDbManagerWin, &QDialog::finished, this, [this] {
            if (managerRunning) {
                managerRunning = false;
                finishOpenDoc(false);
            }
        });
        created = true;
    }
    COpenFileDlg* manager = pDbManagerWin->getContent();
    if (previewsStale || created) {
        manager->preloadDBPreviews();
        previewsStale = false;
    }
    if (pBackupButton) {
        disconnect(pBackupButton, &AweasomePushButton::clicked, nullptr, nullptr);
        connect(pBackupButton, &AweasomePushButton::clicked, manager, &COpenFileDlg::manualBackupNow);
    }
    if (pBackupManagerButton) {
        disconnect(pBackupManagerButton, &AweasomePushButton::clicked, nullptr, nullptr);
        connect(pBackupManagerButton, &AweasomePushButton::clicked, manager, &COpenFileDlg::OnBckManager);
    }
    if (pHelpButton) {
        disconnect(pHelpButton, &AweasomePushButton::clicked, nullptr, nullptr);
        connect(pHelpButton, &AweasomePushButton::clicked, manager, &COpenFileDlg::onHelp);
    }
    refreshOpenFileDlgWin();
    manager->update();
    manager->resultCode = -1;
    setContentWidget(pDbManagerWin);
    manager->repaintColicon();
    showDatabaseManagerTopBar();
    if (!deleteConnected && pDeleteDbButton) {
        connect(pDeleteDbButton, &AweasomePushButton::clicked, this, &CDedorazor::OnDeleteWrapper,
                Qt::UniqueConnection);
        deleteConnected = true;
    }

    const QStringList arguments = m_startArguments ? *m_startArguments : QCoreApplication::arguments();
    const int n = arguments.size();
    const int k = arguments.indexOf(QString::fromLatin1(kRelaunchMarker));
    if (!qApp->property(kRelaunchUsed).toBool() && k >= 0 && n >= k + 3) {
        datafile->setCFilePath(arguments.at(k + 1));
        datafile->setCFileName(arguments.at(k + 2));
        manager->resultCode = 2;
        qApp->setProperty(kRelaunchUsed, true);
        finishOpenDoc(true);
        return;
    }
    // The manager sits in the window's content, whose bars stay usable while
    // it waits; its result is taken when it closes (finished), so no nested
    // event loop waits under the caller.
    managerRunning = true;
    pDbManagerWin->open();
}

void CDedorazor::finishOpenDoc(bool relaunchArguments) {
    COpenFileDlg* manager = pDbManagerWin->getContent();
    const int result = manager->resultCode;
    if (result == 2) {
        // The statistics draw again once the opened database has been read.
        if (itemPreview) {
            if (IStatsFace* stats = itemPreview->statsFace()) {
                stats->setDrawingAllowed(false);
            }
            itemPreview->setDefaulText();
        }
        dbOpened = true;
        if (pTab && pTab->m_pFastSearch) {
            pTab->m_pFastSearch->lineEdit->clear();
        }
        OnDetails();
        manager->setPreviewsPreloaded(false);
        if (pSaveButton && !pSaveButton->isEnabled()) {
            pSaveButton->setEnabled(true);
            if (pAddButton) pAddButton->show();
            if (pAddWebButton) pAddWebButton->show();
        }
        if (pTab && pTab->m_pSortingBox && pTab->m_pSubSortingBox) {
            for (AweasomeDropDownComboBox* box : {pTab->m_pSortingBox, pTab->m_pSubSortingBox}) {
                box->setTitle(QString());
                box->setWidth(60);
            }
        }
    } else {
        dbOpened = false;
    }
    hideDatabaseManagerTopBar();
    setContentWidget(pMainSplitter);
    settings->firstStart = false;
    if (result == 1) {
        slotCreatDBDialog();
        refreshLayouts();
        manager->preloadDBPreviews();
        endOpenDoc();
        return;
    }
    if (result != 2) {
        // No category carries these, so the next category choice rebuilds.
        shownCategoryName = QStringLiteral("[1dm55mddd9zkc56]");
        shownCategoryField = -2;
        endOpenDoc();
        return;
    }
    if (!relaunchArguments) {
        const bool wasOpen = !datafile->isDocEmpty();
        const QFileInfo chosen(manager->openPath);
        if (wasOpen) {
            // One database per process: the open one keeps its own file.
            relaunchWith(chosen.absolutePath(), chosen.fileName());
            return;
        }
        datafile->setCFileName(chosen.fileName());
        datafile->setCFilePath(chosen.absolutePath());
    }
    pStatusWidget->addStatus(t("Loading database..."));
    const bool opened = loadDocument(true);
    if (opened) {
        restoreViewState();
    }
    endOpenDoc();
    if (!opened) {
        reopenManager();
    }
}

// After an open that failed (refused password, damaged file, cancelled read)
// the window holds no database: the manager comes back so the user can pick
// again instead of facing an empty window.
void CDedorazor::reopenManager() {
    if (datafile->isDocEmpty() && !managerRunning) {
        OnOpenDoc(false);
    }
}

void CDedorazor::endOpenDoc() {
    saveDeclined = false;
    update();
    startTmr();
    if (datafile->isDocEmpty()) {
        pMainSplitter->hide();
    }
    if (itemPreview) {
        itemPreview->setCurrentItem(datafile, nullptr);
        itemPreview->setDefaulText();
    }
    // The page shows no item now: the first row's item is drawn even when
    // it was the one shown before the manager.
    datafile->localData.curItem = -1;
    lastShownItemIndex = -1;
    OnChectDBToUStaticID();
    setFocus(Qt::OtherFocusReason);
    updateControlStatus(false, false);
    pauseBeforeFirstItem();
    if (!selectFirsItem() && listWidget) {
        listWidget->gridView->setCurrentIndex(QModelIndex());
    }
    // The form is made once the first item's page has had time to show:
    // the web engine's process draws the page, but the window's thread puts
    // it on the screen, and a form made at once held the page back by the
    // time of its own build. A command that works on the form before then
    // makes it first (ensureForm).
    if (formPending) {
        constexpr int formAfterPageMs = 1000;
        const int round = formRound;
        QTimer::singleShot(formAfterPageMs, this, [this, round] {
            if (round == formRound && formPending) {
                createEdlg();
                // The user may be at work in the window by now: the focus stays.
                updateControlStatus(false, true);
            }
        });
    }
    // The collection shows at once; the day's backup, with its box, follows,
    // and only while the same collection is still open.
    if (!backupAfterOpen.isEmpty()) {
        const QString opened = backupAfterOpen;
        backupAfterOpen.clear();
        QTimer::singleShot(0, this, [this, opened] {
            if (!datafile->isDocEmpty() &&
                datafile->getCFilePath() + QLatin1Char('/') + datafile->getCFileName() == opened) {
                backupAfterOpening(datafile, settings, this);
            }
        });
    }
}

void CDedorazor::pauseBeforeFirstItem() {
    constexpr int pauseMs = 300;
    QElapsedTimer paused;
    paused.start();
    if (itemPreview && !itemPreview->hasPreview()) {
        // The rows are painted first; the item's web view is made while the
        // pause runs.
        QCoreApplication::processEvents();
        itemPreview->getPreview();
    }
    wait(int(qMax<qint64>(0, pauseMs - paused.elapsed())));
}

void CDedorazor::refreshLayouts() {
    datafile->checkOldSetLay();
    if (!CDataFile::loadLayTemplList(datafile, &datafile->layTemplList)) {
        datafile->convertOldLaySet();
        datafile->convertAndSyncLaySet(false);
        CDataFile::loadLayTemplList(datafile, &datafile->layTemplList);
    }
    if (itemPreview) {
        itemPreview->loadMenuTemplates();
    }
}

bool CDedorazor::loadDocument(bool showProgress) {
    awaitThumbTasks();
    const QString path = datafile->getCFilePath() + QLatin1Char('/') + datafile->getCFileName();
    const QString name = QFileInfo(path).fileName();
    // Nothing of a file that fails is kept: the window stays empty and can
    // never save the old contents under the new name.
    const auto fail = [this, &name](const QString& reason, bool tell = true) {
        QString text = t("Can't open file!") + QStringLiteral("\r\n") + name;
        if (!reason.isEmpty()) {
            text += QStringLiteral("\r\n") + reason;
        }
        if (tell) {
            CInfoDlgWin::showInfoMessageBox(t("Error"), InertText::asTyped(text), settings, this);
        }
        datafile->clearDoc();
        datafile->setCFileName(QString());
        datafile->setCFilePath(QString());
        datafile->localData.modified = false;
        if (listWidget) {
            listWidget->gridView->setDataFile(datafile);
            listWidget->gridView->updateGridView();
        }
        updateHxTitle();
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(file.errorString());
    }
    // The password is asked before anything of the file is read in.
    CDataFile::sDBFile header;
    QString typed;
    const bool protectedFile =
        CDataFile::loadDBPreview(path, header, QString(), nullptr) && header.accessMode != 0 && !header.password.isEmpty();
    if (protectedFile) {
        AutoSaveSuspension suspended(this);
        if (CInfoDlgWin::showReqPasswordDlg(settings, typed, this) != 0) {
            return fail(QString());
        }
        if (!CDataFile::checkStoredPassword(typed, header.password, settings)) {
            CInfoDlgWin::showInfoMessageBox(t("Error"), t("Wrong password!"), settings, this);
            datafile->clearDoc();
            datafile->setCFileName(QString());
            datafile->setCFilePath(QString());
            return false;
        }
    }

    std::unique_ptr<CProgressDialog> progress;
    if (showProgress) {
        progress = std::make_unique<CProgressDialog>(t("Loading database..."), t("Cancel"), 0, 100, this);
        progress->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        progress->setStyleSheet(settings->style->dialogSheet);
        progress->fitTitle();
        progress->setWindowModality(Qt::WindowModal);
        // Cancel stops the read; the file stays as it is. Every resize of
        // the box hides its button, the one of its first showing too.
        CProgressDialog* box = progress.get();
        connect(box, &CProgressDialog::showEventFinished, box, [box] { box->showCancelButton(); });
    }
    if (catList) {
        catList->OnItemChanged(nullptr, 0);
    }
    // A short read is over before the box would be seen: it shows only once
    // the read has lasted loadBoxDelayMs, and until then nothing repaints the
    // window, whose first paint then shows the records.
    if (progress) {
        progress->showAfter(loadBoxDelayMs);
    }
    const QFileInfo info(path);
    settings->addDatabase(info.absoluteFilePath(), true);
    QDataStream stream(&file);
    stream.setVersion(12);
    if (progress) {
        progress->setValue(0);
    }
    int result = 0;
    {
        // While the records are read only the progress box repaints: each
        // repaint of the window (its status line animates over the preview)
        // flushes the whole window, 5-25 ms apiece during a large read.
        const WindowRepaintsHeld held(window());
        result = datafile->load(stream, info.absolutePath() + QLatin1Char('/'), info.fileName(), progress.get());
    }
    if (progress && progress->isVisible()) {
        progress->setValueWait(100, 1);
        progress->close();
    }
    if (result == CDataFile::loadCancelled) {
        return fail(QString(), false);
    }
    if (result != 0) {
        return fail(datafile->errorString());
    }
    if (protectedFile) {
        // Replaces an older scrambled password by a verifier.
        datafile->checkPassword(typed, QString());
    }
    takeStoredSort();
    QMap<QString, QString>& properties = datafile->doc.docProperties;
    properties[QStringLiteral("Ignore diaeresis init")] = properties[QStringLiteral("Ignore diaeresis")];
    datafile->localData.modified = false;

    int height = datafile->doc.viewScale;
    if (height < 16) {
        height = 22;
    } else if (height > 176) {
        height = 176;
    }
    gridRowHeight = height;
    if (listWidget && listWidget->rowHeightSlider) {
        listWidget->rowHeightSlider->setValue(gridRowHeight);
    }
    updateControlStatus(false, false);
    if (catList) {
        catList->expandState.clear();
    }
    if (pAddButton) pAddButton->show();
    if (pAddWebButton) pAddWebButton->show();
    if (pSaveButton) pSaveButton->setEnabled(true);
    properties[QStringLiteral("searchedString")] = QString();
    if (itemPreview) {
        itemPreview->setCurrentItem(datafile, nullptr);
    }
    refreshLayouts();
    return true;
}

void CDedorazor::OnChectDBToUStaticID() {
    if (datafile) {
        datafile->OnChectDBToUStaticID();
    }
}

bool CDedorazor::selectFirsItem() {
    if (!listWidget || !listWidget->gridView->model()) {
        return false;
    }
    QAbstractItemModel* model = listWidget->gridView->model();
    if (model->rowCount() < 1) {
        return false;
    }
    const QModelIndex first = model->index(0, 0);
    bool converts = false;
    const int key = first.data(256).toInt(&converts);
    if (!converts) {
        return false;
    }
    onSelectItem(datafile->getIndex(key));
    return true;
}
