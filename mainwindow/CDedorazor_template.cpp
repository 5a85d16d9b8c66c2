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
#include "structure/CDBStructureDlg.h"
#include "structure/CDBStructureDlgWin.h"
#include "structure/CTmplEditor.h"
#include "structure/CTmplEditorWin.h"
#include "views/CCategoryList.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/CFastEdit.h"

#include <QDebug>

namespace {

// Runs the two commands that change the open database's structure, then brings the form, the views
// and the preview back in line. OnEditTemplate shows the template editor and, on result 0, hands
// over to applyEditedTemplate. OnChangeStructure takes the title field and image settings from a
// dialog, or from the document itself. These settings live in pStorageSettings, m_pStorage and the
// document; applyImageSettings copies them from the first to the other two, so the first has to be
// filled beforehand. Both commands stop the timer before the work and start it again on every path
// after that.
QString ttl(const char* text) {
    return StaticTranslate::t(QString::fromLatin1(text));
}

constexpr int kTemplateBooksKind = 100;

} // namespace

void CDedorazor::OnEditTemplate() {
    OnEditTemplate(false);
}

// With isTemplate true the question is left out, and so are the layout-set and statistics steps in
// applyEditedTemplate.
void CDedorazor::OnEditTemplate(bool isTemplate) {
    if (!datafile || !settings) {
        return;
    }
    if (!datafile->isDocEmpty() && !isTemplate) {
        const QString question = ttl("Are You sure?") + QStringLiteral("\r\n") + ttl("Do You want to change template?") +
                                 QStringLiteral("\r\n") + ttl("Make sure you have reserve copy of your DB.") +
                                 QStringLiteral("\r\n") + ttl("Your data in modified fields will be permanently ERASED!");
        // Any answer but 0 returns before stopTmr is called, so there is no timer to start again.
        if (ask(question, ttl("Question")) != 0) {
            return;
        }
    }
    stopTmr();
    int result = -1;
    {
        // The block ends the dialog's life before applyEditedTemplate saves and reloads the
        // database the editor was given.
        CTmplEditorWin frame(datafile, settings, this);
        CTmplEditor* editor = frame.m_pTmplEditor;
        const QString images = settings->imagesPath;
        editor->m_pageIcons = {{QStringLiteral("Main"), QIcon(images + QStringLiteral("grp1.png"))},
                               {QStringLiteral("Item details"), QIcon(images + QStringLiteral("grp2.png"))},
                               {QStringLiteral("Add On"), QIcon(images + QStringLiteral("grp3.png"))}};
        editor->m_protectedIds = QStringList{QString(), QStringLiteral("title"), QStringLiteral("images")};
        if (datafile->doc.docType == kTemplateBooksKind) {
            editor->m_protectedIds << QStringLiteral("id") << QStringLiteral("authors");
        }
        editor->init();
        frame.setMinimumSize(100, 100);
        // This is Qt's largest widget size, so it lifts any upper limit set earlier and lets the
        // window be maximized.
        frame.setMaximumSize(16777215, 16777215);
        frame.setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
        // A runner, when set, gets the frame in place of exec(). The outcome is still read from
        // m_nResult, so the runner must leave the editor's result there.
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
    // These steps follow a cancelled edit as well as an applied one.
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
    // The reload depends on the save: reading the file after a failed write would replace the
    // edited structure with the one stored before.
    if (saveDocument(false)) {
        if (loadDocument(true)) {
            pStatusWidget->updateLastStatus(ttl("Loading database...") + ttl("done"));
        }
    } else {
        datafile->localData.modified = true;
    }
    // From here on the steps run whether or not the save and the reload worked, because the
    // structure in memory has changed either way.
    createEdlg();
    if (catList) {
        catList->updateMenu(datafile);
    }
    UpdateList(true, false, QString());
    if (listWidget && listWidget->cardList && listWidget->cardList->isVisible()) {
        OnThumb();
    }
    // The index from before the edit is dropped; -1 stands for no item.
    lastShownItemIndex = -1;
    if (itemPreview) {
        itemPreview->setDefaulText();
    }
    if (!isTemplate) {
        datafile->convertAndSyncLaySet(true);
        refreshStatistics();
        // A first load that returns false is tried once more, after the old layout set is
        // converted and synced again. The preview's menu is rebuilt in both cases.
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

void CDedorazor::OnChangeStructure(bool skipDialog) {
    qDebug() << "CDedorazor::OnChangeStructure(bool skipDialog)";
    if (!datafile) {
        qDebug() << "ERR 6521344789 datafile == NULL";
        return;
    }
    if (!settings) {
        qDebug() << "ERR 65213447989 settings == NULL";
        return;
    }
    stopTmr();
    if (skipDialog) {
        // The stored settings are applied as they are (a database of an older
        // format, a new database from a template, the refresh command).
        datafile->localData.modified = true;
        // applyImageSettings copies pStorageSettings back into the document, so the document's
        // values go in first. Without this, values left from an earlier database would overwrite
        // them.
        pStorageSettings->thumbsPerRecord = datafile->doc.thumbCount;
        pStorageSettings->previewQuality = datafile->doc.previewQuality;
        pStorageSettings->titleField = datafile->doc.titleField;
        applyImageSettings(false, false);
        refreshStructureViews();
        createEdlg();
        endStructureChange();
        return;
    }

    CDBStructureDlgWin frame(datafile, settings, this);
    CDBStructureDlg* dlg = frame.getContent();
    // The loop below fills the combo box from gridColumns, so an empty list is generated first.
    if (datafile->localData.gridColumns.isEmpty()) {
        datafile->genLocalData();
    }
    // The title field is matched by column index, not by row. With column indexes 0, 2 and 5 and a
    // stored title field of 5, titleRow becomes 2; with no match it stays -1, which leaves the
    // combo box without a selection.
    int titleRow = -1;
    for (const CDataFile::snames& column : qAsConst(datafile->localData.gridColumns)) {
        dlg->m_pTitleFieldCombo->addItem(column.caption, column.index);
        if (column.index == datafile->doc.titleField) {
            titleRow = dlg->m_pTitleFieldCombo->count() - 1;
        }
    }
    dlg->m_pTitleFieldCombo->setCurrentIndex(titleRow);
    if (m_structureRunner) {
        m_structureRunner(&frame);
    } else {
        frame.exec();
    }
    // On any result but 0 this method has not yet written a setting, so starting the timer is
    // enough.
    if (dlg->m_nResult != 0) {
        startTmr();
        return;
    }
    // Rows count from 0 and the stored values from 1, so the third row means 3.
    const int images = dlg->m_pPreviewImagesCombo->currentIndex() + 1;
    const int quality = dlg->m_pPreviewQualityCombo->currentIndex() + 1;
    // These comparisons need the document's old values, so they come before applyImageSettings
    // overwrites them. Quality has its own flag because a new image count alone does not call for
    // remade thumbnails.
    const bool imageSettingsChanged = images != datafile->doc.thumbCount || quality != datafile->doc.previewQuality;
    const bool qualityChanged = quality != datafile->doc.previewQuality;
    const int titleField = frame.getTitleFieldName();
    qDebug() << "titleFieldName   " << titleField;
    const bool titleChanged = titleField != datafile->doc.titleField;
    // All three holders get the new field here, since applyImageSettings does not run when only
    // the title changed.
    pStorageSettings->titleField = titleField;
    m_pStorage->setTitleField(titleField);
    datafile->doc.titleField = titleField;
    if (titleChanged && catList) {
        catList->OnCatChange();
    }
    const bool localize = dlg->m_pLocalizeCheck && dlg->m_pLocalizeCheck->isChecked();
    addThumbToCash(false);

    pStatusWidget->addStatus(ttl("Structure changed"));
    datafile->localData.modified = true;
    // applyImageSettings already localizes and updates the list, so the other branch serves only
    // an author order change or localizing without new image settings. A changed title alone takes
    // neither.
    if (imageSettingsChanged) {
        pStorageSettings->thumbsPerRecord = images;
        pStorageSettings->previewQuality = quality;
        applyImageSettings(qualityChanged, localize);
        refreshStructureViews();
    } else if (dlg->m_bAuthorOrderChanged || localize) {
        localizeDatabase(localize);
        UpdateList(true, false, QString());
        refreshStructureViews();
    }
    createEdlg();
    endStructureChange();
}

// Step 6: the image settings of the store's settings go to the store and
// the database; the thumbnails are made again when their quality changed.
void CDedorazor::applyImageSettings(bool qualityChanged, bool localize) {
    m_pStorage->setThumbsPerRecord(pStorageSettings->thumbsPerRecord);
    m_pStorage->setPreviewQuality(pStorageSettings->previewQuality);
    m_pStorage->setTitleField(pStorageSettings->titleField);
    // The cast keeps the low eight bits, so the settings must lie within 0 to 255; 300 would be
    // stored as 44.
    datafile->doc.thumbCount = uchar(pStorageSettings->thumbsPerRecord);
    datafile->doc.previewQuality = uchar(pStorageSettings->previewQuality);
    datafile->doc.titleField = pStorageSettings->titleField;
    localizeDatabase(localize);
    addThumbToCash(qualityChanged);
    UpdateList(true, false, QString());
}

void CDedorazor::refreshStructureViews() {
    if (listWidget && listWidget->cardList && listWidget->cardList->isVisible()) {
        OnThumb();
    }
    if (catList) {
        catList->updateMenu(datafile);
    }
    updateControlStatus(false, false);
}

// Shared end of the two paths that apply settings; a cancelled dialog starts the timer itself.
// Fast edit is called again only while its panel is active and the entry form is not visible.
void CDedorazor::endStructureChange() {
    startTmr();
    if (itemPreview && itemPreview->isFastEditActive() && !(edlg && edlg->isVisible())) {
        OnFastEdit(false);
    }
}

// Does nothing for false, so callers can pass their flag on untested.
void CDedorazor::localizeDatabase(bool localize) {
    if (localize) {
        OnLocalize();
    }
}
