// The commands that run the online catalogue's import and sync and the book
// updater: each checks the open database, asks where records may be lost,
// holds autosave while its dialog runs and refreshes the views afterwards.
#include "mainwindow/CDedorazor.h"

#include "online/CBookUpdateDlg.h"
#include "online/CDazIdArozoduvazDlg.h"
#include "settings/StaticTranslate.h"
#include "views/CCategoryList.h"
#include "views/CListView.h"
#include "views/CListWidget.h"

#include <QDebug>
#include "settings/ProgramText.h"

namespace {

// Collection kind of book databases: the catalogue lists no books.
constexpr int kBooksKind = 100;

} // namespace

void CDedorazor::runOnlineDialog(QDialog* frame) {
    if (m_onlineRunner) {
        m_onlineRunner(frame);
    } else {
        frame->exec();
    }
}

void CDedorazor::OnBookUpdater() {
    if (!datafile || !listWidget || !listWidget->gridView) {
        qDebug() << "ERR 7310452218" << (!datafile ? "datafile" : !listWidget ? "listWidget" : "listWidget->gridView")
                 << "== NULL";
        return;
    }
    int result = 0;
    {
        AutoSaveSuspension suspended(this);
        CBookUpdateDlgWin frame(datafile, settings, listWidget->gridView, m_pStorage, this);
        runOnlineDialog(&frame);
        result = frame.content->retCode;
    }
    if (result != 1) {
        return;
    }
    UpdateList(true, false, QString());
    if (listWidget->cardList && listWidget->cardList->isVisible()) {
        OnThumb();
    }
    if (catList) {
        catList->updateMenu(datafile);
    }
    updateControlStatus(false, false);
}

void CDedorazor::runCatalogue(int mode) {
    AutoSaveSuspension suspended(this);
    // The frame frees the records a sync removed, so it goes only after the
    // views have let go of them.
    CDazIdArozoduvazDlgWin frame(datafile, mode, this);
    runOnlineDialog(&frame);
    if (frame.content->completion != 0) {
        OnRefreshAll();
    }
}

void CDedorazor::onSyncColnect() {
    if (!datafile) {
        qDebug() << "ERR 7310452219 datafile == NULL";
        return;
    }
    if (datafile->doc.docType == kBooksKind) {
        return;
    }
    const QString text = t("Are You sure?") + QStringLiteral("\r\n") + t("Synchronization will erase items absent in") +
                         QStringLiteral("\r\n") + t("Colnect collection");
    if (ask(text, t("Warning")) != 0) {
        return;
    }
    runCatalogue(1);
}

void CDedorazor::onImportColnect() {
    if (!datafile) {
        qDebug() << "ERR 7310452220 datafile == NULL";
        return;
    }
    if (datafile->doc.docType == kBooksKind) {
        return;
    }
    runCatalogue(0);
}
