/*
 * Shows the packages of a cloud folder in a two-column table and turns clicks, key presses and the
 * manager's signals into calls on CDropBoxManager, which does the transfers. Rows, progress,
 * messages and the paths of installed databases all come back as signals wired up in the
 * constructor. When the manager needs authorisation, tokenExpired runs a modal prompt, and
 * regDropBox then repeats what was interrupted, the listing or the import, as listOnLogin says.
 * The window class at the end frames the content and passes the delete keys to it.
 */
#include "sync/CDropBoxManagerDlg.h"

#include "database/CDataFile.h"
#include "platform/DesktopServices.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/FileFunctions.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "sync/CDropBoxManager.h"
#include "sync/SyncPackage.h"
#include "views/CDataGrid.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CProgressDialog.h"
#include "widgets/DialogFrame.h"
#include "widgets/InertText.h"
#include "widgets/PasteLineEdit.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

QString t(const QString& text) {
    return StaticTranslate::t(text);
}

QPushButton* makeButton(const QString& text, int width, int height, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->resize(width, height);
    // The style sheet rule for disabled buttons in initStyle selects on this property, so a button
    // made without it misses that look.
    button->setProperty("QPushButton_2", true);
    return button;
}

} // namespace

void CDropBoxManagerDlg::setWasLoginCanceled(bool canceled) {
    CDropBoxManager::setWasLoginCanceled(canceled);
}

bool CDropBoxManagerDlg::wasLoginCanceled(bool reset) {
    return CDropBoxManager::wasLoginCanceled(reset);
}

// Builds the widgets first, since initStyle places them, then the manager with its connections,
// and asks for the listing last. file and settings are kept as plain pointers and must outlive the
// dialog.
CDropBoxManagerDlg::CDropBoxManagerDlg(CDataFile* file, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), settings(settings), file(file) {
    if (parentWidget()) {
        parentWidget()->setWindowTitle(t(QStringLiteral("Dropbox Manager")));
    }
    importButton = makeButton(t(QStringLiteral("Import")), 80, 20, this);
    importButton->setEnabled(false);
    connect(importButton, &QPushButton::clicked, this, &CDropBoxManagerDlg::OnSync);
    closeButton = makeButton(t(QStringLiteral("Close")), 80, 20, this);
    connect(closeButton, &QPushButton::clicked, this, &CDropBoxManagerDlg::OnExit);
    logoutButton = makeButton(t(QStringLiteral("Logout")), 70, 20, this);
    connect(logoutButton, &QPushButton::clicked, this, &CDropBoxManagerDlg::OnLogOut);

    table = new CDataGrid(settings, QStringLiteral("CDropBoxManagerDlg"), this);
    table->verticalHeader()->hide();
    table->setGeometry(10, 10, 560, 340);
    table->setColumnCount(2);
    table->setRowCount(0);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setColumnWidth(0, 400);
    table->setColumnWidth(1, 160);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(table, &QTableWidget::itemClicked, this, &CDropBoxManagerDlg::OnSelection);
    initStyle();

    manager = new CDropBoxManager(this);
    manager->init(file);
    // These connections must stand before getDataList() below: rows reach the table through
    // addData, and a login it needs is asked for through signalTokenExpired.
    connect(manager, &CDropBoxManager::addData, this, &CDropBoxManagerDlg::OnAddRow);
    connect(manager, &CDropBoxManager::clear, this, &CDropBoxManagerDlg::OnClear);
    connect(manager, &CDropBoxManager::complite, this, &CDropBoxManagerDlg::OnMessage);
    connect(manager, &CDropBoxManager::error, this, &CDropBoxManagerDlg::OnMessage);
    connect(manager, &CDropBoxManager::signalTokenExpired, this, &CDropBoxManagerDlg::tokenExpired);
    connect(manager, &CDropBoxManager::requestPath, this, &CDropBoxManagerDlg::requestPath);
    connect(manager, &CDropBoxManager::progressDropBoxManager, this, &CDropBoxManagerDlg::progress);
    connect(manager, &CDropBoxManager::addDB, this, &CDropBoxManagerDlg::OnAddDB);
    connect(manager, &CDropBoxManager::openDoc, this, &CDropBoxManagerDlg::openDoc);
    connect(manager, &CDropBoxManager::setProgresTitle, this, &CDropBoxManagerDlg::setProgresTitle);
    connect(manager, &CDropBoxManager::lock, this, &CDropBoxManagerDlg::lock);

    if (!manager->getDataList()) {
        needParentExec = false;
    }
    // Setting the current cell from code does not emit itemClicked, so OnSelection does not run
    // and the button has to be enabled here.
    if (table->rowCount() > 0) {
        table->setCurrentCell(0, 0);
        importButton->setEnabled(true);
    }
}

CDropBoxManagerDlg::~CDropBoxManagerDlg() = default;

// Without settings or a style only the colours are skipped; sizes and positions are set in any
// case.
void CDropBoxManagerDlg::initStyle() {
    if (settings && settings->style) {
        const CAppStyle* style = settings->style.get();
        style->setWidgetStyle(this, DLG_TOOL, WT_DIALOG);
        style->setWidgetStyle(importButton, DLG_TOOL, WT_OK_BUTTON);
        style->setWidgetStyle(closeButton, DLG_TOOL, WT_CANCEL_BUTTON);
        style->setWidgetStyle(logoutButton, DLG_TOOL, WT_CANCEL_BUTTON);
        // Appended to the sheet that setWidgetStyle has left on each button, so this has to follow
        // the calls above.
        const QString disabled = QStringLiteral(" QPushButton[QPushButton_2=true]:disabled { background: ") +
                                 AweasomePushButton::colorRgbStr(style->generateStyleColor(QStringLiteral("cccccc"), 0)) +
                                 QStringLiteral("; }");
        for (QPushButton* button : {importButton, closeButton, logoutButton}) {
            button->setStyleSheet(button->styleSheet() + disabled);
        }
    }
    resize(580, 400);
    if (QWidget* frame = parentWidget()) {
        frame->setFixedSize(580, 400);
        dialogframe::centre(frame, QSize(580, 400), dialogframe::ScreenArea::Whole);
    }
    // With the 580 x 400 size set above, y is 370, Close spans 200 to 280, Import 300 to 380 and
    // Logout 500 to 570, all below the table, which ends at 350.
    const int y = height() - 30;
    importButton->move(width() / 2 + 10, y);
    closeButton->move(width() / 2 - 90, y);
    logoutButton->move(500, y);
}

void CDropBoxManagerDlg::OnSelection() {
    importButton->setEnabled(true);
}

void CDropBoxManagerDlg::OnAddRow(QString path, QString dataStr) {
    // A package of the open database, told by its id after the last "_".
    QColor colour = Qt::white;
    QString name;
    QString id;
    syncpackage::splitPackagePath(path, name, id);
    // An empty id in the open database is ruled out first, so that it cannot match a path that
    // yields an empty id.
    if (file && !file->isDocEmpty() && !file->doc.cfuid.isEmpty() && syncpackage::isPackagePath(path) &&
        id == file->doc.cfuid) {
        colour = Qt::cyan;
    }
    table->clearSelection();
    // The row count is the index of the new last row: with 3 rows present, row 3 is inserted and
    // its cells go to (3, 0) and (3, 1).
    const int row = table->rowCount();
    table->insertRow(row);
    int column = 0;
    // Column 0 must hold the path unchanged, because OnSync and dellCurSync read it back from the
    // cell and hand it to the manager.
    for (const QString& text : {path, dataStr}) {
        auto* cell = new MyTableWidgetItem(file);
        // Leaving out Qt::ItemIsEditable keeps the user from altering the path in place.
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        cell->setData(Qt::BackgroundRole, colour);
        cell->setText(text);
        table->setItem(row, column++, cell);
    }
}

void CDropBoxManagerDlg::OnClear() {
    // clear() also removes the header items but keeps the table's dimensions, hence the row count
    // and the labels are set again afterwards.
    table->clear();
    table->setRowCount(0);
    table->setHorizontalHeaderLabels({t(QStringLiteral("Name")), t(QStringLiteral("Data"))});
}

void CDropBoxManagerDlg::OnSync() {
    // Cleared before the import starts, so that a login asked for during sync() leads regDropBox
    // back here and not to the listing.
    listOnLogin = false;
    QTableWidgetItem* cell = table->item(table->currentRow(), 0);
    // With no current row currentRow() is -1, for which item() returns null.
    if (!cell) {
        return;
    }
    manager->sync(cell->text());
    // Some ways out of sync(), such as an aborted download, send no final 100, so the progress
    // dialog is hidden here.
    progress(100);
    syncDone = true;
}

// Takes a percentage from 0 to 100 and drops anything else, NaN included. The progress dialog is
// made on the first valid value and then reused, so title, detail text and lock have no effect
// before that.
void CDropBoxManagerDlg::progress(double val) {
    if (!std::isfinite(val) || val < 0 || val > 100) {
        return;
    }
    if (!progressDialog) {
        progressDialog = new CProgressDialog(t(QStringLiteral("Uploading")) + QStringLiteral("..."),
                                             t(QStringLiteral("Cancel")), 0, 100, this,
                                             Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        progressDialog->setModal(true);
        if (settings && settings->style) {
            progressDialog->setStyleSheet(settings->style->progressBarSheet);
        }
        // The dialog's built-in button gives way to one that can be placed and styled here.
        progressDialog->hideCancelButton();
        auto* cancel = new QPushButton(t(QStringLiteral("Cancel")), progressDialog);
        cancel->setGeometry(163, 59, 80, 20);
        if (settings && settings->style) {
            settings->style->setWidgetStyle(cancel, DLG_TOOL, WT_CANCEL_BUTTON);
        }
        progressDialog->setFixedSize(250, 86);
        connect(cancel, &QPushButton::clicked, progressDialog, &CProgressDialog::cancel);
        connect(progressDialog, &CProgressDialog::canceled, manager, &CDropBoxManager::cancelConnect);
        connect(cancel, &QPushButton::clicked, manager, &CDropBoxManager::cancelConnect);
    }
    progressDialog->setValueWait(val, 1);
    // One import runs through the range more than once, first for the package's head and then for
    // the download, so the dialog hides at 100 and comes back with the next lower value.
    if (val >= 100) {
        progressDialog->hide();
    } else {
        progressDialog->show();
    }
}

void CDropBoxManagerDlg::OnExit() {
    // This widget sits inside a frame, so the top-level window is closed and not just the content.
    window()->close();
}

void CDropBoxManagerDlg::OnLogOut() {
    // Lets the next login prompt open the browser and accept a pasted code by itself again, even
    // if an earlier automatic try failed.
    autoPasteFailed = false;
    manager->logOut();
    if (settings) {
        settings->saveSettings();
    }
}

// Serves both the complite and the error signal and tells success by the text alone, translated or
// English. If the manager's wording changes, this comparison must change too, or the window stays
// open after an import.
void CDropBoxManagerDlg::OnMessage(QString mes) {
    CInfoDlgWin::showInfoMessageBox(t(QStringLiteral("Message")), InertText::asTyped(mes), settings, this);
    if (mes == t(QStringLiteral("Synchronization successful")) || mes == QLatin1String("Synchronization successful")) {
        window()->close();
    }
}

void CDropBoxManagerDlg::OnAddDB(QString path) {
    // Paths under five characters are ignored: "/a/b" has 4 and is dropped, "/a/b1" has 5 and is
    // added.
    if (path.size() < 5 || !settings) {
        return;
    }
    settings->addDatabase(path, true);
}

void CDropBoxManagerDlg::openDoc(QString path) {
    if (path.isEmpty() || !file) {
        return;
    }
    // The open command takes no path; it works from the names in file, so both are set before it
    // is called. "/data/coins/a.db" gives the name "a.db" and the folder "/data/coins".
    const QFileInfo info(path);
    file->setCFileName(info.fileName());
    file->setCFilePath(info.absolutePath());
    if (openFunction) {
        openFunction();
    }
}

void CDropBoxManagerDlg::setProgresTitle(QString title) {
    // The manager sends progress 0 before each title, which makes sure the dialog exists by then.
    if (progressDialog) {
        progressDialog->setLabelText(title);
    }
}

void CDropBoxManagerDlg::setStrAdv(QString str) {
    if (progressDialog) {
        progressDialog->setAdvStr(str);
    }
}

// Sent when the download is complete and before installed files are replaced; disabling the whole
// dialog takes its Cancel button out of reach during that step.
void CDropBoxManagerDlg::lock() {
    if (progressDialog) {
        progressDialog->setEnabled(false);
    }
}

// Blocks in exec() until the prompt is closed. A repeated signal is ignored while a prompt is
// visible; once regDropBox has accepted it, a further signal opens a new one.
void CDropBoxManagerDlg::tokenExpired(QString link) {
    if (loginDialog && loginDialog->isVisible()) {
        return;
    }
    loginDialog.clear();
    auto* prompt = new QDialog(this, Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    // The closed prompt stays alive as a child of this widget, which keeps the plain pointer
    // codeEdit valid; deletion on close would leave it dangling.
    prompt->setAttribute(Qt::WA_DeleteOnClose, false);
    prompt->setFixedSize(640, 225);
    prompt->setWindowTitle(t(QStringLiteral("Dropbox")));
    loginDialog = prompt;

    auto* label = new QLabel(prompt);
    label->setGeometry(0, 0, prompt->width(), prompt->height() - 44);
    QFont font = label->font();
    font.setPointSize(14);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setOpenExternalLinks(true);
    // The link goes into rich text twice, as target and as visible text, so its special characters
    // need escaping: "a?x=1&y=2" becomes "a?x=1&amp;y=2".
    const QString escaped = link.toHtmlEscaped();
    label->setText(QStringLiteral("<font size=\"4\"><p>") + t(QStringLiteral("Allow access to your Dropbox")) +
                   QStringLiteral("<br>") + t(QStringLiteral("Click or open this link: ")) +
                   QStringLiteral("</p><a href=\"") + escaped + QStringLiteral("\">") + escaped +
                   QStringLiteral("</a><br><p>PASTE DROPBOX CODE HERE:</p></font>"));

    codeEdit = new PasteLineEdit(prompt);
    // Kept off until the signal is connected below, then switched on just before the prompt runs.
    codeEdit->setAutoPaste(false);
    // 60 percent of 640 is 384, which puts the field at x = 128, centred.
    const int editWidth = int(prompt->width() * 0.6);
    codeEdit->setGeometry((prompt->width() - editWidth) / 2, 150, editWidth, 15);
    codeEdit->setStyleSheet(QStringLiteral(" qproperty-alignment: AlignCenter; "));

    auto* done = new QPushButton(t(QStringLiteral("Done")), prompt);
    auto* cancel = new QPushButton(t(QStringLiteral("Cancel")), prompt);
    if (settings && settings->style) {
        done->setStyleSheet(settings->style->sheetFor(WT_OK_BUTTON));
        cancel->setStyleSheet(settings->style->sheetFor(WT_CANCEL_BUTTON));
    }
    // Cancel spans 237 to 317 and Done 323 to 403, leaving 6 pixels between them around the middle
    // at 320.
    cancel->setGeometry(prompt->width() / 2 - 79 - 4, 197, 80, 23);
    done->setGeometry(prompt->width() / 2 + 3, 197, 80, 23);
    // regDropBox is overloaded, so the version without arguments must be named explicitly.
    connect(done, &QPushButton::clicked, this, qOverload<>(&CDropBoxManagerDlg::regDropBox));
    connect(cancel, &QPushButton::clicked, prompt, &QDialog::close);
    connect(cancel, &QPushButton::clicked, this, &CDropBoxManagerDlg::setLoginWasCanceled);
    connect(prompt, &QDialog::rejected, this, &CDropBoxManagerDlg::setLoginWasCanceled);
    disconnect(codeEdit, &PasteLineEdit::textPastedAutoSignal, this, &CDropBoxManagerDlg::regDropBoxAutoPaste);
    // After a failed automatic try the browser is not opened again and pasting no longer submits
    // the code; the user presses Done instead.
    if (!autoPasteFailed) {
        codeEdit->clearKeyboardBuffer();
        hxplatform::openUrl(QUrl(link));
        connect(codeEdit, &PasteLineEdit::textPastedAutoSignal, this, &CDropBoxManagerDlg::regDropBoxAutoPaste);
    }
    codeEdit->setAutoPaste(true);
    // The Done and paste slots run inside this event loop, so the token request and the repeated
    // listing or import are over before exec() returns.
    prompt->exec();
}

void CDropBoxManagerDlg::regDropBoxAutoPaste() {
    if (!codeEdit) {
        return;
    }
    const QString code = codeEdit->text();
    // Only text of at least 20 characters without a space is submitted unasked; a 19-character
    // paste stays in the field for the user to complete or confirm with Done.
    if (code.size() >= 20 && !code.contains(QLatin1Char(' '))) {
        bool ok = false;
        regDropBox(&ok);
        autoPasteFailed = !ok;
    }
}

void CDropBoxManagerDlg::regDropBox() {
    regDropBox(nullptr);
}

void CDropBoxManagerDlg::regDropBox(bool* success) {
    // Set to false up front so that each early return below reports failure; callers with no
    // interest in the result pass null.
    if (success) {
        *success = false;
    }
    QString code;
    if (loginDialog && codeEdit) {
        code = codeEdit->text();
        // An empty field leaves the prompt open for another try.
        if (code.isEmpty()) {
            QApplication::beep();
            wait(50);
            return;
        }
        // Accepting closes the prompt without counting as a cancel.
        disconnect(loginDialog, &QDialog::rejected, this, &CDropBoxManagerDlg::setLoginWasCanceled);
        loginDialog->accept();
    }
    if (!manager) {
        return;
    }
    manager->setLoginRequestAllowed(false);
    manager->setCodeTokenObtain(code);
    manager->requestAccessToken(code, true);
    // The new token is requested first, then the interrupted work is repeated: the listing, or the
    // import of the current row once OnSync has cleared the flag.
    if (listOnLogin) {
        manager->getDataListCheckSuccess(true, success);
    } else {
        OnSync();
    }
}

void CDropBoxManagerDlg::setLoginWasCanceled() {
    setWasLoginCanceled(true);
    if (loginDialog) {
        // Cut here so that a later rejection of the same prompt does not count as another cancel.
        disconnect(loginDialog, &QDialog::rejected, this, &CDropBoxManagerDlg::setLoginWasCanceled);
    }
    if (manager) {
        manager->cancelConnect();
    }
}

// Answers sync() when no known database, or more than one, has the package's id, so the target is
// unclear. The empty third argument says that no known file is being replaced. If the user
// cancels, nothing is downloaded.
void CDropBoxManagerDlg::requestPath(QString dbName, QString fileName, bool bUpgradeFile) {
    QString folder = CAppSettings::getDefaultDocFolder(QString());
    QString name = fileName;
    if (askPlace(dbName, folder, name)) {
        manager->syncNewDB(folder, name, QString(), bUpgradeFile);
    }
}

// Until the new-collection wizard offers its place step, a small prompt of
// our own asks for the folder and the name.
bool CDropBoxManagerDlg::askPlace(const QString& dbName, QString& folder, QString& name) {
    // The proposal goes through getFreePath as a full path, and only its last part is kept as the
    // name.
    name = QFileInfo(CDataFile::getFreePath(folder + QLatin1Char('/') + name)).fileName();
    if (placeChooser) {
        return placeChooser(dbName, folder, name);
    }
    // Lives on the stack and owns the layout, fields and buttons created below, which are
    // destroyed with it on each return.
    QDialog prompt(this, Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    prompt.setWindowTitle(t(QStringLiteral("Dropbox")));
    auto* layout = new QFormLayout(&prompt);
    auto* folderEdit = new QLineEdit(folder, &prompt);
    auto* nameEdit = new QLineEdit(name, &prompt);
    auto* dbEdit = new QLineEdit(dbName, &prompt);
    // Shown for information only; its text is not read back.
    dbEdit->setEnabled(false);
    layout->addRow(t(QStringLiteral("Folder")), folderEdit);
    layout->addRow(t(QStringLiteral("File name")), nameEdit);
    layout->addRow(t(QStringLiteral("Name")), dbEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &prompt);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &prompt, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &prompt, &QDialog::reject);
    if (settings && settings->style) {
        settings->style->setWidgetStyle(&prompt, DLG_TOOL, WT_DIALOG);
    }
    // A name made only of blanks counts as Cancel.
    if (prompt.exec() != QDialog::Accepted || nameEdit->text().trimmed().isEmpty()) {
        return false;
    }
    folder = folderEdit->text();
    name = nameEdit->text().trimmed();
    return true;
}

void CDropBoxManagerDlg::dellCurSync() {
    const int row = table->currentRow();
    // Covers an empty table and a missing current row, so pressing Delete then does nothing.
    QTableWidgetItem* cell = row >= 0 && row < table->rowCount() ? table->item(row, 0) : nullptr;
    if (!cell) {
        return;
    }
    const QString text = t(QStringLiteral("Are You sure?")) + QStringLiteral("\r\n") +
                         t(QStringLiteral("Do You want to delete?"));
    // Any answer other than 0 leaves the package alone.
    if (CInfoDlgWin::showAskMessageBox(t(QStringLiteral("Warning")), text, settings, this) != 0) {
        return;
    }
    // Copied out because the new listing can clear the table, which deletes the cell.
    const QString path = cell->text();
    manager->removePath(path);
    manager->getDataList();
    // The refreshed table may have no current row, so a click is needed before the next import.
    importButton->setEnabled(false);
}

CDropBoxManagerDlgWin::CDropBoxManagerDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    // The content's constructor titles, sizes and centres this window and lists at once, so a
    // login prompt can appear before this constructor returns and before the caller can install an
    // open function or place chooser.
    dlg = new CDropBoxManagerDlg(file, settings, this);
    dlg->setProperty("CDropBoxManagerDlg_", true);
}

// The base class handler is not called, so Enter does not trigger a default button through it
// either.
void CDropBoxManagerDlgWin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        dlg->dellCurSync();
    }
    event->accept(); // every other key is dropped: Escape does not close
}
