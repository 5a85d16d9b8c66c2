/*
 * Runs one edit of a record from lookup to clean-up. The record is found by key, the form is
 * filled and its arrows connected, the form runs, and its result decides which hooks follow.
 * Indexes are good only until the next hook or form run, which may change the records, so the key
 * is what carries through. The thumbnails are rebuilt at the end whatever the result.
 */
#include "entry/EditItemCommand.h"

#include "database/CDataFile.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "images/CStorage.h"
#include "widgets/ScrollArea.h"

void rebuildThumbnails(CDataFile* db, CStorage* storage, int index, bool dropCached) {
    if (!storage || index < 0 || index >= db->doc.records.size()) {
        return;
    }
    CDataFile::slinedata* record = db->doc.records.at(index);
    // A database may lack either field; its part then stays empty and the store is still called.
    const int icon = db->indexByFieldType(CDataFile::etIcon);
    const int images = db->indexByFieldType(CDataFile::etImageList);
    QList<QImage> iconImages;
    qint64 uid = 0;
    if (icon >= 0) {
        const CDataFile::SDTIcon holder = record->getSdtIcon(icon, db->doc.getFieldName(icon));
        iconImages = holder.listImages;
        uid = holder.uid;
    }
    QList<idNameImg> entries;
    if (images >= 0) {
        entries = record->getListIdNameImg(images, db->doc.getFieldName(images));
    }
    storage->loadThumbIcon(index, iconImages, uid, entries, dropCached, false, -1);
}

int editItem(CEntryDlgWin* form, CDataFile* dataFile, CStorage* storage, int key, QObject* context,
             const EditItemHooks& hooks) {
    if (!form || !form->m_pEntryDlg || !dataFile) {
        return -2;
    }
    if (hooks.beforeOpen) {
        hooks.beforeOpen();
    }
    // Looked up after beforeOpen, which may change the records. Leaving here comes before
    // suspendAutosave, so no suspend is left without its resume; keep early returns out of the
    // part between those two.
    int index = dataFile->getIndex(key);
    if (index < 0) {
        return -2;
    }
    CEntryDlg* dlg = form->m_pEntryDlg;
    if (hooks.suspendAutosave) {
        hooks.suspendAutosave();
    }
    form->setDoOnOkNotExit(true);
    dlg->m_nLineIndex = index;
    const bool fastEdit = hooks.fastEditActive && hooks.fastEditActive();
    if (!fastEdit) {
        dlg->updateLayout(dataFile, dataFile->doc.records.at(index), false, index, false, true, true);
    }
    // The form is reused, so the connections of the previous edit go first; otherwise one arrow
    // click would run the handlers of both edits.
    if (context) {
        QObject::disconnect(dlg, &CEntryDlg::moveLeft, context, nullptr);
        QObject::disconnect(dlg, &CEntryDlg::moveRight, context, nullptr);
        if (hooks.moveLeft) {
            QObject::connect(dlg, &CEntryDlg::moveLeft, context, hooks.moveLeft);
        }
        if (hooks.moveRight) {
            QObject::connect(dlg, &CEntryDlg::moveRight, context, hooks.moveRight);
        }
    }
    form->updateSizeToNotSeeScroll();
    dlg->m_pScrollArea->setFocus(Qt::OtherFocusReason);
    if (hooks.run) {
        hooks.run(form);
    } else {
        form->execWrapper();
    }
    form->updateWasMaximized();

    const int result = dlg->m_nResult;
    // The form may have moved to other items, and items may be gone.
    index = dataFile->getIndex(key);
    if (result == 0 && index >= 0 && hooks.saved) {
        hooks.saved(index);
    }
    // For a deleted record index is negative, and rebuildThumbnails returns at once.
    rebuildThumbnails(dataFile, storage, index, true);
    // The template editor runs while autosave is still suspended.
    if (result == 10 && hooks.editTemplate) {
        hooks.editTemplate();
    }
    if (hooks.resumeAutosave) {
        hooks.resumeAutosave();
    }
    if (hooks.finished) {
        hooks.finished(key);
    }
    return result;
}
