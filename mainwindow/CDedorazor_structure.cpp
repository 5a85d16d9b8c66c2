// Localizing the open database, applying the preferences, and the category
// manager as the entry form's Tags editor runs it.
#include "mainwindow/CDedorazor.h"

#include "database/CDataFile.h"
#include "entry/CCategoryManager.h"
#include "entry/CEntryDlgWin.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "structure/CCatManagerDlg.h"
#include "structure/CCatManagerDlgWin.h"
#include "views/CCategoryList.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/CInfoDlgWin.h"

#include <QDebug>
#include "settings/ProgramText.h"

namespace {

// Translates an open database, applies changed preferences and runs the category manager for the
// entry form. OnLocalize() asks the user, lets localizeTexts() rewrite the field definitions and
// the records' category values, and then rebuilds the derived data. The category manager is
// reached through a static runner that forwards to the main window's runCategoryManager(). Work on
// the open database ends with a refresh of the views, while the changed flag is set or preserved
// on purpose in each path.
bool isCategoryType(int type) {
    return type == CDataFile::etCategory || type == CDataFile::etFixedCategory;
}

// The record's Category or Fixed Category value of field n, translated.
void translateCategoryValue(CDataFile::slinedata* record, int n, const CDataFile::sdtype& field) {
    const auto type = CDataFile::EntryTypes(field.type);
    const QString value = record->getStringValue(n, type, field.fieldId);
    const QString translated = StaticTranslate::t(value);
    // A value that translation leaves alone is not written back to the record.
    if (translated == value) {
        return;
    }
    // Each type has its own setter. The caller has already filtered with isCategoryType(), so the
    // else branch can only be a fixed category.
    if (type == CDataFile::etCategory) {
        record->setCategoryStringValue(n, translated, field.fieldId);
    } else {
        record->setFixedCategoryStringValue(n, translated, field.fieldId);
    }
}

} // namespace

void CDedorazor::localizeTexts(CDataFile* file) {
    QVector<CDataFile::sdtype>& fields = file->doc.docHeader;
    for (int i = 0; i < fields.size(); ++i) {
        CDataFile::sdtype& field = fields[i];
        field.caption = StaticTranslate::t(field.caption);
        for (QString& value : field.values) {
            // List entries and record values go through the same translation, which keeps a
            // record's category equal to its entry in the list.
            value = StaticTranslate::t(value);
        }
        // For other field types only the caption and the value list change; what the records hold
        // stays as entered.
        if (!isCategoryType(field.type)) {
            continue;
        }
        // qAsConst keeps the loop from detaching the shared container. The records are pointers,
        // so they can still be changed.
        for (CDataFile::slinedata* record : qAsConst(file->doc.records)) {
            translateCategoryValue(record, i, field);
        }
        // The template record gives new items their values: it follows the
        // translated list too.
        if (file->doc.defaultLine) {
            translateCategoryValue(file->doc.defaultLine, i, field);
        }
    }
}

// Returns true only when the texts were really translated, which tells the caller that it has to
// deal with the changed flag.
bool CDedorazor::OnLocalize() {
    if (!datafile || datafile->isDocEmpty() || !settings) {
        return false;
    }
    const QString language = settings->language;
    if (language.isEmpty() || language == QLatin1String("English")) {
        return false;
    }
    if (CInfoDlgWin::showAskMessageBox(t("Localize"), t("Localize to Current Language ?"), settings, this) != 0) {
        return false;
    }
    localizeTexts(datafile);
    // Has to follow localizeTexts(), so that the local data is built from the translated texts.
    datafile->genLocalData();
    // The sort lists mark the database changed; localizing leaves that to
    // its callers.
    const bool modified = datafile->localData.modified;
    slotSubSortingList();
    datafile->localData.modified = modified;
    // This method does not read the mark itself, so another call asks the user again.
    datafile->doc.docProperties.insert(QStringLiteral("localized"), QStringLiteral("true"));
    return true;
}

void CDedorazor::OnPreferences() {
    stopTmr();
    // Without a runner the result is -1 and is handled like a cancelled dialog: the timer stopped
    // above is restarted and nothing else changes.
    const int result = preferencesRunner ? preferencesRunner() : -1;
    if (result != 0) {
        startTmr();
        return;
    }
    refreshStatistics();
    createEdlg();
    // With a database open, initStyle() also marks it as changed, so accepting the preferences is
    // enough to set that flag.
    initStyle();
    if (itemPreview) {
        itemPreview->loadMenuTemplates();
        itemPreview->updateSize();
    }
    if (catList) {
        catList->sizeUpdate();
    }
    repaint();
    startTmr();
    if (itemPreview && itemPreview->isFastEditActive() && edlg && !edlg->isVisible()) {
        OnFastEdit(false);
    }
}

void CDedorazor::installCategoryManagerRunner() {
    // The lambda captures nothing and looks up pDedorazor at each call, so a call made while there
    // is no main window does nothing.
    CCategoryManager::setManagerRunner([](CDataFile* file, CAppSettings* appSettings, int fieldIndex, QWidget* parent,
                                          CDataFile::slinedata* record) {
        if (pDedorazor) {
            pDedorazor->runCategoryManager(file, appSettings, fieldIndex, parent, record);
        }
    });
}

void CDedorazor::runCategoryManager(CDataFile* file, CAppSettings* appSettings, int fieldIndex, QWidget* parent,
                                    CDataFile::slinedata* record) {
    CCatManagerDlgWin frame(file, appSettings, parent ? parent : this);
    CCatManagerDlg* manager = frame.getContent();
    manager->setCurrentCat(fieldIndex);
    // The manager was opened for one field, so the user cannot switch to another here.
    manager->m_pFieldCombo->setEnabled(false);
    // A new item or the mass-edit record is no record of the database: its
    // ticks follow the values through the manager's rewrites.
    manager->addWorkingRecord(record);
    if (m_catManagerRunner) {
        // When set, this runner takes the place of the modal exec(), and the steps after it stay
        // the same.
        m_catManagerRunner(&frame);
    } else {
        frame.exec();
    }
    // The list and tree show only the open database, so work on another file ends here.
    if (file != datafile) {
        return;
    }
    // The dialog's result is not looked at: closing it in whatever way marks the database as
    // changed and refreshes the views.
    datafile->localData.modified = true;
    UpdateList(true, false, QString());
    if (catList) {
        catList->updateMenu(datafile);
    }
}
