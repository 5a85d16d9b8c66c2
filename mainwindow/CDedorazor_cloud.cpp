// The cloud commands: fetching a database from the user's cloud folder
// through the cloud dialog, sending the open database there with a progress
// window, and the authorisation-code prompt the upload may need.
#include "mainwindow/CDedorazor.h"

#include "platform/DesktopServices.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "structure/CNewFileDlgWin.h"
#include "sync/CDropBoxManager.h"
#include "sync/CDropBoxManagerDlg.h"
#include "widgets/CProgressDialog.h"
#include "widgets/InertText.h"

#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "settings/ProgramText.h"

// Returns true only when the dialog reports a finished sync; missing data, a refused question and
// an unfinished dialog all give false. onSyncDropBoxWraper relies on this to decide whether to
// leave the manager.
bool CDedorazor::onSyncDropBox() {
    if (!datafile || !settings) {
        qDebug() << "ERR 7310452221" << (!datafile ? "datafile" : "settings") << "== NULL";
        return false;
    }
    // The question comes only when the document has a header, that is, when there is something to
    // overwrite. An answer of 0 means go ahead.
    if (!datafile->doc.docHeader.isEmpty()) {
        const QString text = t("Your current database will be overwritten!") + QStringLiteral("\r\n") +
                             t("Would you like to proceed with previous DB restoration?");
        if (ask(text, t("Warning")) != 0) {
            return false;
        }
    }
    // Declared before the frame, so it is destroyed after it: the dialog is gone by the time the
    // suspension ends.
    AutoSaveSuspension suspended(this);
    CDropBoxManagerDlgWin frame(datafile, settings, this);
    CDropBoxManagerDlg* dialog = frame.content();
    // Both callbacks are set before the dialog runs, as it may need them while fetching. They
    // capture this window, which outlives the local frame.
    dialog->setOpenFunction([this] { OnOpenDoc(true); });
    dialog->setPlaceChooser([this](const QString& dbName, QString& folder, QString& name) {
        return CNewFileDlgWin::choosePackagePlace(datafile, settings, this, dbName, folder, name);
    });
    if (dialog->getNeedParentExec()) {
        runOnlineDialog(&frame);
    }
    // Read while the frame is still alive, since the dialog belongs to it.
    return dialog->syncDone;
}

// Sends the open database, offering to save first. Declining the save does not stop the upload; it
// just goes on without saving.
void CDedorazor::OnSendDropBox() {
    if (!datafile || !settings) {
        qDebug() << "ERR 7310452222" << (!datafile ? "datafile" : "settings") << "== NULL";
        return;
    }
    if (datafile->isDocEmpty() || datafile->getCFileName().isEmpty()) {
        inform(t("No database is open."), t("Message"));
        return;
    }
    if (datafile->localData.modified && ask(t("Would you like to save changes before sending?"), t("Warning")) == 0) {
        OnSaveDoc();
    }
    // The manager is created once and reused, so these connections are made once too. Made on each
    // upload, they would show every message several times.
    if (!dropBoxManager) {
        dropBoxManager = new CDropBoxManager(this);
        connect(dropBoxManager, &CDropBoxManager::complite, this, &CDedorazor::outMessageBox);
        connect(dropBoxManager, &CDropBoxManager::error, this, &CDedorazor::outMessageBox);
        // Direct: the code prompt runs inside the emission and the manager
        // goes on once it has closed.
        connect(dropBoxManager, &CDropBoxManager::signalTokenExpired, this, &CDedorazor::dropBoxTokenExpired,
                Qt::DirectConnection);
    }
    // Repeated for each upload, because the manager outlives the database it was last given.
    dropBoxManager->init(datafile);

    AutoSaveSuspension suspended(this);
    CProgressDialog progress(t("Uploading") + QStringLiteral("..."), t("Cancel"), 0, 100, this,
                             Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Modal but opened with show, which returns at once, so the upload can start below. The window
    // is a local object and lives only until this method returns.
    progress.setModal(true);
    if (settings->style) {
        progress.setStyleSheet(progress.styleSheet() + settings->style->progressBarSheet);
    }
    // The window's own button gives way to the styled one below.
    progress.hideCancelButton();
    auto* cancel = new QPushButton(t("Cancel"), &progress);
    if (settings->style) {
        settings->style->setWidgetStyle(cancel, DLG_TOOL, WT_CANCEL_BUTTON);
    }
    cancel->setFixedSize(80, 23);
    cancel->move(165, 60);
    progress.setFixedSize(250, 110);
    // Cancelling has to close the window and stop the transfer, hence two receivers. The canceled
    // signal covers the ways of cancelling that do not use this button.
    connect(cancel, &QPushButton::clicked, &progress, &CProgressDialog::cancel);
    connect(cancel, &QPushButton::clicked, dropBoxManager, &CDropBoxManager::cancelConnect);
    connect(&progress, &CProgressDialog::canceled, dropBoxManager, &CDropBoxManager::cancelConnect);
    // setValue is overloaded, so the double version has to be named; the 0.0 below picks the same
    // one. These connections end with the progress window.
    connect(dropBoxManager, &CDropBoxManager::progressDropBoxManager, &progress,
            qOverload<double>(&CProgressDialog::setValue));
    connect(dropBoxManager, &CDropBoxManager::setAdvString, &progress, &CProgressDialog::setAdvStr);
    progress.setValue(0.0);
    progress.show();
    dropBoxManager->msterSyncCyrBD();
}

// Receives both the complite and the error signal, so success and failure appear in the same kind
// of message.
void CDedorazor::outMessageBox(QString text) {
    inform(InertText::asTyped(text), t("Message"));
}

void CDedorazor::cancelConnectWrapper() {
    if (dropBoxManager) {
        dropBoxManager->cancelConnect();
    }
}

// Builds and runs the code prompt while the manager waits inside its signal. Both members are
// replaced each time, so regDropBox reads the newest prompt's field.
void CDedorazor::dropBoxTokenExpired(QString link) {
    // The earlier prompt stays a hidden child of the window.
    dropBoxCodeDialog = new QDialog(this);
    QDialog* prompt = dropBoxCodeDialog;
    prompt->setFixedSize(640, 225);
    prompt->setWindowTitle(t("Dropbox"));

    auto* label = new QLabel(prompt);
    label->setGeometry(0, 0, prompt->width(), prompt->height() - 45);
    QFont font = label->font();
    font.setPointSize(14);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The link comes from the network: escaped, and opened through the
    // program's own URL opener.
    const QString escaped = link.toHtmlEscaped();
    label->setText(QStringLiteral("<font size=\"4\"><p>") + t("Allow access to your Dropbox") + QStringLiteral("<br>") +
                   t("Click or open this link: ") + QStringLiteral("</p><a href=\"") + escaped +
                   QStringLiteral("\">") + escaped + QStringLiteral("</a><br><p>PASTE DROPBOX CODE HERE:</p></font>"));
    // The label does not open links by itself by default, it only emits linkActivated, so without
    // this connection a click would do nothing.
    connect(label, &QLabel::linkActivated, this, [](const QString& href) { hxplatform::openUrl(QUrl(href)); });

    dropBoxCodeEdit = new QLineEdit(prompt);
    // 60 percent of 640 gives 384, so the field starts at x = 128. It lies over the lower part of
    // the label and is visible there because it was created later.
    const int editWidth = int(prompt->width() * 0.6);
    dropBoxCodeEdit->setGeometry((prompt->width() - editWidth) / 2, 150, editWidth, 15);
    dropBoxCodeEdit->setStyleSheet(QStringLiteral("qproperty-alignment: AlignCenter; "));

    auto* done = new QPushButton(t("Done"), prompt);
    auto* cancel = new QPushButton(t("Cancel"), prompt);
    if (settings && settings->style) {
        done->setStyleSheet(settings->style->sheetFor(WT_OK_BUTTON));
        cancel->setStyleSheet(settings->style->sheetFor(WT_CANCEL_BUTTON));
    }
    const int centre = prompt->width() / 2;
    cancel->setFixedSize(80, 23);
    // With the centre at 320, Cancel starts at 237 and Done at 323, which leaves 237 pixels free
    // on either side of the pair.
    cancel->move(centre - 4 - 79, 197);
    done->setFixedSize(80, 23);
    done->move(centre + 3, 197);
    // accept only hides the prompt, so its text field still exists when regDropBox, connected
    // second, reads the code.
    connect(done, &QPushButton::clicked, prompt, &QDialog::accept);
    connect(done, &QPushButton::clicked, this, &CDedorazor::regDropBox);
    connect(cancel, &QPushButton::clicked, prompt, &QDialog::close);
    connect(cancel, &QPushButton::clicked, this, &CDedorazor::cancelConnectWrapper);
    // Escape and the title bar's close button end in rejected as well, so leaving the prompt
    // without Done always cancels the connection.
    connect(prompt, &QDialog::rejected, this, &CDedorazor::cancelConnectWrapper);
    runOnlineDialog(prompt);
}

void CDedorazor::regDropBox() {
    if (!dropBoxManager) {
        return;
    }
    // Set before the request below, so that the token exchange already runs with login requests
    // switched off.
    dropBoxManager->setLoginRequestAllowed(false);
    if (dropBoxCodeEdit) {
        const QString code = dropBoxCodeEdit->text();
        dropBoxManager->setCodeTokenObtain(code);
        dropBoxManager->requestAccessToken(code, true);
    }
}
