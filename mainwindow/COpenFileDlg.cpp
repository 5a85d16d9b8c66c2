// Construction, style, result and commands of the database manager.
#include "mainwindow/COpenFileDlg.h"

#include "mainwindow/CDedorazor.h"
#include "platform/DesktopServices.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/Folders.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "sync/CBackupManagerDlg.h"
#include "sync/CBackupManagerDlgWin.h"
#include "sync/CRestoreManagerDlg.h"
#include "widgets/AweasomeLabel.h"
#include "widgets/CEListWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/EmptySpace.h"
#include "widgets/FaIcon.h"
#include "widgets/ScrollArea.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QDesktopWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"
#include "widgets/InertText.h"

const QString COpenFileDlg::manualUrlKey = QStringLiteral("manualUrl");

// The child widgets come first because initStyle uses the panels, the list and the scroll area
// without null checks. Most children are deleted through Qt's parent chain, but pPathMetrics is no
// QObject, so the destructor deletes it.
COpenFileDlg::COpenFileDlg(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), dataFile(dataFile), settings(settings), frame(parent) {
    pPathMetrics = new QFontMetrics(QFont());

    pPointerTimer = new QTimer(this);
    connect(pPointerTimer, &QTimer::timeout, this, &COpenFileDlg::mouseMove);
    // Polls the pointer every 10 ms. Timeouts arrive through the event loop, so mouseMove cannot
    // run before this constructor has finished, although the widgets below do not exist yet.
    pPointerTimer->start(10);

    pRightPanel = new QWidget(this);
    pBottomPanel = new QWidget(this);
    pLeftMargin = new QWidget(this);
    pList = new CEListWidget(settings, QStringLiteral("COpenFileDlg"));
    pList->setBlockPaint(true);
    pListHost = new QWidget;
    pScrollArea = new ScrollArea(settings, QStringLiteral("COpenFileDlg"), this);

    pList->setneedEmitMousePressSignal(true);
    pList->setNeedEmitMouseReleaseSignal(true);
    connect(pList, &CEListWidget::signalSelectedRowDown, this, &COpenFileDlg::selectedRowChangedDown);
    connect(pList, &CEListWidget::signalSelectedRowUp, this, &COpenFileDlg::selectedRowChangedUp);
    connect(pList, &CEListWidget::mousePressedSignal, this, &COpenFileDlg::setIsMousePressedTrue);
    // setIsMousePressedFalse is overloaded, so the cast picks the version without arguments.
    connect(pList, &CEListWidget::mouseReleasedSignal, this,
            static_cast<void (COpenFileDlg::*)()>(&COpenFileDlg::setIsMousePressedFalse));

    // The list never scrolls itself. It shares pListHost with the spacer, and pScrollArea moves
    // both together, so the gap above the first row scrolls away with the tiles.
    pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* hostLayout = new QVBoxLayout(pListHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);
    pTopSpacer = new EmptySpace(10, 30, pListHost);
    hostLayout->addWidget(pTopSpacer);
    hostLayout->addWidget(pList);
    pScrollArea->setWidget(pListHost);

    pList->setIconSize(QSize(65, 65));
    pList->setFlow(QListView::LeftToRight);
    pList->setViewMode(QListView::IconMode);
    pList->setSelectionMode(QAbstractItemView::SingleSelection);
    pList->setResizeMode(QListView::Adjust);
    pList->setGridSize(QSize(272, 93));
    // setItemDelegate takes no ownership, so the list is made the delegate's parent to have it
    // deleted in time.
    pList->setItemDelegate(new MaterializeItemDelegate(pList));
    pList->setIconSize(QSize(65, 93));

    // Slots run in the order they were connected, so OnMoved has handled a move before OnSelected
    // looks at the selection.
    connect(pList, &CEListWidget::signalMoved, this, &COpenFileDlg::OnMoved);
    connect(pList, &CEListWidget::signalMoved, this, &COpenFileDlg::OnSelected);
    connect(pList, &QListWidget::itemPressed, this, &COpenFileDlg::OnSelected);
    // One click on another tile can raise itemPressed, currentRowChanged, currentItemChanged and
    // clicked. OnSelected and onSelectItem therefore have to tolerate being run several times for
    // the same row.
    connect(pList, &QListWidget::currentRowChanged, this, &COpenFileDlg::OnSelected);
    connect(pList, &QListWidget::itemDoubleClicked, this, &COpenFileDlg::OnThumbItemDoubleClicked);
    connect(pList, &QListWidget::clicked, this, &COpenFileDlg::onSelectItem);
    connect(pList, &QListWidget::currentItemChanged, this, &COpenFileDlg::onSelectItem);

    initStyle();
    pLeftMargin->move(0, 0);
    pScrollArea->move(0, 0);
    onSelectItem();

    connect(pScrollArea, &ScrollArea::signalKeyPressed, pList, &CEListWidget::keyPressEvent);
    connect(pScrollArea, &ScrollArea::enterPressedSignal, this, &COpenFileDlg::openSelectedDB);
    connect(pScrollArea, &ScrollArea::deletePressedSignal, this, &COpenFileDlg::OnDelete);
    connect(this, &COpenFileDlg::needRepaintColicon, this, &COpenFileDlg::repaintColicon);

    // Created after the scroll area, so the icon and the loading label stack above it.
    pWaitIcon = new AweasomeLabel(this);
    pWaitIcon->setRotateTime(200);
    pWaitIcon->setFaIcon(fa::spinner);
    pWaitIcon->setCurrentIconColor(QColor("#888888"));
    pWaitIcon->setIconFontPixelSize(80);
    pWaitIcon->resize(85, 85);
    pLoadingLabel = new QLabel(t("Loading..."), this);
    pLoadingLabel->setStyleSheet(QStringLiteral("font-family: 'Tahoma'; font-size: 35pt; color: #888888"));
    pLoadingLabel->adjustSize();

    // The flag is true by default, so a new manager starts with its tiles hidden and the loading
    // sign visible.
    if (showColIconAfterLoadPreview) {
        pList->hide();
        pLoadingLabel->show();
        pWaitIcon->show();
    }
    connect(this, &COpenFileDlg::needShowColicon, this, static_cast<void (COpenFileDlg::*)()>(&COpenFileDlg::showColIcon));
}

COpenFileDlg::~COpenFileDlg() {
    // A running read must end before the records it would hand over go.
    cancelFlag->store(true);
    // A future that was never given a task counts as finished, so closing without a load does not
    // wait. The cancel flag is raised first to let a running read stop early.
    if (!previewFuture.isFinished()) {
        previewFuture.waitForFinished();
    }
    if (pPointerTimer) {
        pPointerTimer->stop();
    }
    // Tiles hold indexes into dbFiles, so they go before the records they refer to.
    clearTiles();
    qDeleteAll(dbFiles);
    dbFiles.clear();
    delete pPathMetrics;
    pPathMetrics = nullptr;
}

void COpenFileDlg::initStyle() {
    if (frame) {
        // setWindowFlags hides a window that is already visible, so calling initStyle on a shown
        // frame means it has to be shown again.
        frame->setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    }
    const QString clear = QStringLiteral("background: transparent; border: none;");
    pRightPanel->setStyleSheet(clear);
    pBottomPanel->setStyleSheet(clear);
    if (settings && settings->style) {
        settings->style->setWidgetStyle(this, DLG_NEW_DATABASE, WT_DIALOG);
        settings->style->setWidgetStyle(pList, DLG_NEW_DATABASE, WT_LIST_VIEW);
    }
    // setStyleSheet replaces a widget's whole sheet, so these rules come after setWidgetStyle. In
    // the other order, a sheet set by that call would wipe them out.
    pList->setStyleSheet(
        QStringLiteral("QListWidget { background: ") + backgroundColor +
        QStringLiteral("; border: 0;  outline: 0; }     "
                       "QListWidget::item { background: white; border: 0; border-radius: 3px; padding-left: 15px; "
                       "margin-top: 0px; padding-right: -3px; padding-top: 6px; }     "
                       "QListWidget::item:selected { background: #888888; border-color: #AAAAAA; "
                       "selection-color: #FFFFFF; }     "
                       "QListWidget::item:hover { background: #AAAAAA; border-color: #CCCCCC;  "
                       "selection-color: #FFFFFF; }"));
    pScrollArea->verticalScrollBar()->setStyleSheet(
        ScrollArea::getScrollBarStylesheet(QColor("white"), QColor("#888888"), scrollBarWidth, QString()));
    pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A permanent bar keeps the viewport width the same for few or many tiles, so the columns do
    // not shift when the list grows.
    pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    if (frame) {
        frame->setWindowTitle(t("DataBase Manager"));
    }
    QWidget::resize(800, 530);
    if (frame) {
        frame->setMinimumSize(800, 530);
        frame->resize(800, 530);
        QRect area;
        // Centres over the widget two levels above the frame, or over the desktop if either level
        // is absent.
        QWidget* over = frame->parentWidget() ? frame->parentWidget()->parentWidget() : nullptr;
        if (over) {
            area = QRect(over->x(), over->y(), over->width(), over->height());
        } else {
            area = QApplication::desktop()->geometry();
        }
        // Over an area at (100, 50) of 1600 x 900, the 800 x 530 frame lands at x = 100 + 400 =
        // 500 and y = 50 + 185 = 235. An area smaller than the frame can give a negative result,
        // which becomes 0.
        const int x = qMax(0, area.x() + (area.width() - width()) / 2);
        const int y = qMax(0, area.y() + (area.height() - height()) / 2);
        frame->move(x, y);
        ASCheckScreenBoundary(frame);
    }
    pScrollArea->setStyleSheet(QStringLiteral("background: ") + backgroundColor + QStringLiteral("; "));
    const QString margin = QStringLiteral(" background-color: ") + backgroundColor + QStringLiteral(";");
    pLeftMargin->setStyleSheet(margin);
    pListHost->setStyleSheet(margin);
}

// Callers store resultCode, and openPath when opening, before they call this, since the run ends
// here. Both commands finish with Accepted, so resultCode is what tells them apart.
void COpenFileDlg::closeFrame() {
    // done() ends the run (and reports it) whether or not the frame is shown.
    if (auto* dialog = qobject_cast<QDialog*>(frame)) {
        dialog->done(QDialog::Accepted);
    } else if (frame) {
        frame->close();
    }
}

int COpenFileDlg::currentRecord() const {
    // The tile row is used directly as the index into dbFiles, so both must stay in the same
    // order. With four records, rows 0 to 3 are valid and anything else gives -1.
    const int row = pList ? pList->currentRow() : -1;
    return row >= 0 && row < dbFiles.size() ? row : -1;
}

// ---------------------------------------------------------------------------
// Result

bool COpenFileDlg::checkForPassword() {
    const int i = currentRecord();
    if (i < 0) {
        return false;
    }
    const sDBFileExt* record = dbFiles.at(i);
    // A header that names a password mode without a stored value has none.
    if (record->accessMode == 0 || record->password.isEmpty()) {
        return true;
    }
    QString typed;
    // A non-zero result ends the check silently, while a wrong entry brings the error box. There
    // is one attempt per call.
    if (CInfoDlgWin::showReqPasswordDlg(settings, typed, this) != 0) {
        return false;
    }
    if (CDataFile::checkStoredPassword(typed, record->password, settings)) {
        return true;
    }
    CInfoDlgWin::showInfoMessageBox(t("Error"), t("Wrong password!"), settings, this);
    return false;
}

void COpenFileDlg::OnOpen() {
    const int i = currentRecord();
    if (i < 0) {
        return;
    }
    // The password is asked where the file is loaded, for every way of
    // opening, so it is asked once and a relaunched process asks too.
    const sDBFileExt* record = dbFiles.at(i);
    // An unreadable header blocks opening only when the record also has no items. A broken record
    // with itemCount 12 still opens; one with 0 leaves the manager running and resultCode
    // unchanged.
    if (record->broken && record->itemCount == 0) {
        return;
    }
    openPath = record->filePath;
    resultCode = 2;
    closeFrame();
}

void COpenFileDlg::OnThumbItemDoubleClicked(QListWidgetItem* item) {
    const int row = pList->row(item);
    if (row < 0) {
        return;
    }
    // OnOpen works from the current row, so the double-clicked tile has to become current first.
    pList->setCurrentRow(row);
    OnOpen();
    lastOpenedRow = row;
}

void COpenFileDlg::openSelectedDB() {
    const QList<QListWidgetItem*> selected = pList->selectedItems();
    if (selected.size() == 1) {
        // Emitting the list's own signal sends the Enter key through OnThumbItemDoubleClicked, so
        // lastOpenedRow is kept up to date as it is for the mouse.
        emit pList->itemDoubleClicked(selected.first());
    }
}

void COpenFileDlg::keyPressEvent(QKeyEvent* event) {
    // Other keys end here: the base handler is not called, so the event stays accepted and does
    // not travel on to the frame.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOpen();
    }
}

void COpenFileDlg::OnNew() {
    resultCode = 1;
    closeFrame();
}

// ---------------------------------------------------------------------------
// Known list

void COpenFileDlg::OnDelete() {
    const int i = currentRecord();
    if (i < 0) {
        return;
    }
    // Only the entry goes: the file and its pictures are never touched here.
    const QString text = t("Remove this collection from the list?") + QStringLiteral("\r\n") +
                         dbFiles.at(i)->docName + QStringLiteral("\r\n") +
                         t("Its database file and pictures stay on the disk.");
    if (CInfoDlgWin::showAskMessageBox(t("Question"), InertText::asTyped(text), settings, this) != 0) {
        return;
    }
    // The tile may have gone while the question was open.
    const int row = currentRecord();
    // The question box runs its own event loop, so the selection can change meanwhile. A different
    // row, or none, drops the removal.
    if (row != i) {
        return;
    }
    // The path is read from the record, so this comes before the record is deleted.
    settings->removeDatabase(dbFiles.at(i)->filePath);
    // takeItem hands the tile over without deleting it. It can also change the current row and so
    // run the selection slots at once, which is why the record is still alive at this point.
    delete pList->takeItem(i);
    if (i < rowItems.size()) {
        rowItems.remove(i);
    }
    delete dbFiles.at(i);
    dbFiles.remove(i);
    // Tiles after the removed one keep their record index in Qt::UserRole.
    for (int k = i; k < pList->count(); ++k) {
        // Removing row 2 of 5 moves the tiles with indexes 3 and 4 to rows 2 and 3, and the loop
        // stores 2 and 3 in them.
        pList->item(k)->setData(Qt::UserRole, k);
    }
    // With row 2 removed, a last opened row of 5 becomes 4, 2 becomes -1 and 1 stays as it is.
    if (lastOpenedRow == i) {
        lastOpenedRow = -1;
    } else if (lastOpenedRow > i) {
        --lastOpenedRow;
    }
    setIsMousePressedFalse(true);
    // Called directly to lay the content out again, so resizeEvent has to accept a null event.
    resizeEvent(nullptr);
}

void COpenFileDlg::OnBrowse() {
    const QString folder = duCheckDir(hxchooser::existingFolder(
        this, t("Add DataBase"), CAppSettings::getDefaultDocFolder(), QFileDialog::ShowDirsOnly));
    if (folder.isEmpty()) {
        return;
    }
    // Conversion comes before the search, so a file it leaves in the folder is already there when
    // findDatabases looks.
    createFilesHX7Copy(folder);
    settings->findDatabases(folder);
    // A failed save is only logged. The list in memory still has what the search added, and the
    // tiles are rebuilt from it.
    if (!settings->saveSettings()) {
        qDebug() << "COpenFileDlg: cannot write the settings file:" << settings->errorString();
    }
    loadDBPreviews(false, false);
}

void COpenFileDlg::createFilesHX7Copy(const QString& folder) {
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\'))) {
        base += QLatin1Char('/');
    }
    const QStringList entries =
        QDir(base).entryList({QStringLiteral("*.hx"), QStringLiteral("*.shx"), QStringLiteral("*.bhx")},
                             QDir::Files | QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    IImageStore* storage = dataFile ? dataFile->storage : nullptr;
    for (const QString& entry : entries) {
        // Folders are listed too, because a database file may sit in a folder of the same name.
        // For the entry Coins.hx this pass tries Coins.hx/Coins.hx and the next one Coins.hx
        // itself. For a plain file the first path does not exist, so the hook must cope with that.
        CDataFile::convertToHX7File(storage, settings, base + entry + QLatin1Char('/') + QFileInfo(entry).fileName(),
                                    this, true, false);
    }
    for (const QString& entry : entries) {
        CDataFile::convertToHX7File(storage, settings, base + entry, this, true, false);
    }
}

// ---------------------------------------------------------------------------
// Backups, restore, reveal and help

void COpenFileDlg::OnBckManager() {
    auto* manager = new CBackupManagerDlgWin(dataFile, settings, this);
    if (CBackupManagerDlg* content = manager->getContent()) {
        content->checkDir(QString());
    }
    manager->exec();
    delete manager;
    // The headers are read again however the manager was closed, since its result is not examined.
    loadDBPreviews(false, false);
}

void COpenFileDlg::manualBackupNow() {
    const int i = currentRecord();
    if (i < 0 || !dataFile) {
        return;
    }
    const QString folder = duCheckDir(
        hxchooser::existingFolder(this, t("Backup"), settings->backupStartFolder(), QFileDialog::ShowDirsOnly));
    if (folder.isEmpty()) {
        return;
    }
    // The folder is remembered only after a successful backup, so a failed one does not change
    // where the next chooser starts.
    if (dataFile->manualBackup(dbFiles.at(i)->filePath, folder)) {
        settings->rememberBackupFolder(folder);
    }
}

void COpenFileDlg::onRestore() {
    if (selectedIndex < 0 || selectedIndex >= dbFiles.size()) {
        return;
    }
    // Copied because selectedIndex can change while the restore manager is running.
    const int index = selectedIndex;
    if (CRestoreManagerDlg::ExecManager(settings, dbFiles.at(index)->filePath, nullptr) != 1) {
        return;
    }
    // Restoring works from selectedIndex but OnOpen from the current row, so the two are brought
    // together before the restored database is opened.
    pList->setCurrentRow(index);
    OnOpen();
    lastOpenedRow = index;
}

void COpenFileDlg::revealSelected() {
    if (selectedPath.isEmpty()) {
        return;
    }
    QStringList parts = selectedPath.split(QLatin1Char('/'));
    // Dropping the last part turns D:/Data/Coins.hx into D:/Data. Splitting a non-empty path gives
    // at least one part, so there is always one to remove.
    parts.removeLast();
    const QString folder = parts.join(QLatin1Char('/'));
    qDebug() << "command  " << "reveal" << QDir::toNativeSeparators(folder);
    // The desktop opens the folder in its file manager; the path is handed
    // over as a file address, never as a command line.
    hxplatform::openUrl(QUrl::fromLocalFile(folder));
}

void COpenFileDlg::onHelp() {
    const QUrl url = CDedorazor::remoteUrl(settings->valueMap.value(manualUrlKey), QString());
    // Three outcomes: no address gives a hint, a successful opening stays silent, and a failed one
    // shows a message built from the address.
    if (url.isEmpty()) {
        CInfoDlgWin::showInfoMessageBox(t("Message"), t("No address is set for the user guide."), settings, this);
    } else if (!hxplatform::openUrlQuietly(url)) {
        CInfoDlgWin::showInfoMessageBox(t("Message"), CDedorazor::notOpenedText(url), settings, this);
    }
}

// ---------------------------------------------------------------------------
// Resizing

void COpenFileDlg::resize(const QSize& size) {
    // The overloads declared here hide QWidget::resize, so the qualified name is needed. An
    // unqualified call would call this method again without end.
    QWidget::resize(size);
}

void COpenFileDlg::resize(int w, int h) {
    QWidget::resize(w, h);
}

void COpenFileDlg::resize() {
    QWidget::resize(size());
}

void COpenFileDlg::scrollYValueChamhed(int value) {
    qDebug() << "COpenFileDlg::scrollYValueChamhed   " << value;
}
