// The structure commands: the template editor on the open database, and
// the database settings step.
#include "database/CDataFile.h"
#include "entry/CEntryDlgWin.h"
#include "images/CStorage.h"
#include "images/CStorageSettings.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "structure/CTmplEditor.h"
#include "structure/CTmplEditorWin.h"
#include "views/CCategoryList.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "widgets/CFastEdit.h"

#include <QDebug>

namespace {

QString ttl(const char* text) {
    return StaticTranslate::t(QString::fromLatin1(text));
}

constexpr int kBooksKind = 100;

} // namespace

void CDedorazor::OnEditTemplate() {
    OnEditTemplate(false);
}

void CDedorazor::OnEditTemplate(bool isTemplate) {
    if (!datafile || !settings) {
        return;
    }
    if (!datafile->isDocEmpty() && !isTemplate) {
        const QString question = ttl("Are You sure?") + QStringLiteral("\r\n") + ttl("Do You want to change template?") +
                                 QStringLiteral("\r\n") + ttl("Make sure you have reserve copy of your DB.") +
                                 QStringLiteral("\r\n") + ttl("Your data in modified fields will be permanently ERASED!");
        if (ask(question, ttl("Question")) != 0) {
            return;
        }
    }
    stopTmr();
    int result = -1;
    {
        CTmplEditorWin frame(datafile, settings, this);
        CTmplEditor* editor = frame.m_pTmplEditor;
        const QString images = settings->imagesPath;
        editor->m_pageIcons = {{QStringLiteral("Main"), QIcon(images + QStringLiteral("grp1.png"))},
                               {QStringLiteral("Item details"), QIcon(images + QStringLiteral("grp2.png"))},
                               {QStringLiteral("Add On"), QIcon(images + QStringLiteral("grp3.png"))}};
        editor->m_protectedIds = QStringList{QString(), QStringLiteral("title"), QStringLiteral("images")};
        if (datafile->doc.docType == kBooksKind) {
            editor->m_protectedIds << QStringLiteral("id") << QStringLiteral("authors");
        }
        editor->init();
        frame.setMinimumSize(100, 100);
        frame.setMaximumSize(16777215, 16777215);
        frame.setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
        if (m_templateEditorRunner) {
            m_templateEditorRunner(&frame);
        } else {
            frame.exec();
        }
        result = editor->m_nResult;
    }
    if (result == 0) {
        applyEditedTemplate(isTemplate);
    }
    startTmr();
    selectFirsItem();
    if (itemPreview && itemPreview->isFastEditActive() && !(edlg && edlg->isVisible())) {
        OnFastEdit(false);
    }
}

// The editor has changed the database in memory: save it and read it back,
// so every record holds one value per definition again, then rebuild what
// shows the structure. A failed save keeps the applied state, marked changed.
void CDedorazor::applyEditedTemplate(bool isTemplate) {
    if (itemPreview && itemPreview->fastEditLabel) {
        itemPreview->fastEditLabel->setAllowSetMinimumSize(true);
    }
    pStatusWidget->addStatus(ttl("Template updated"));
    if (saveDocument(false)) {
        if (loadDocument(true)) {
            pStatusWidget->updateLastStatus(ttl("Loading database...") + ttl("done"));
        }
    } else {
        datafile->localData.modified = true;
    }
    createEdlg();
    if (catList) {
        catList->updateMenu(datafile);
    }
    UpdateList(true, false, QString());
    if (listWidget && listWidget->cardList && listWidget->cardList->isVisible()) {
        OnThumb();
    }
    lastShownItemIndex = -1;
    if (itemPreview) {
        itemPreview->setDefaulText();
    }
    if (!isTemplate) {
        datafile->convertAndSyncLaySet(true);
        refreshStatistics();
        if (!CDataFile::loadLayTemplList(datafile, &datafile->layTemplList)) {
            datafile->convertOldLaySet();
            datafile->convertAndSyncLaySet(true);
            CDataFile::loadLayTemplList(datafile, &datafile->layTemplList);
        }
        if (itemPreview) {
            itemPreview->loadMenuTemplates();
        }
    }
    slotSubSortingList();
}
