#pragma once
// A small in-memory database and an entry form built for it.

#include "database/CDataFile.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "entry/ToolkitFieldEditors.h"
#include "settings/CAppSettings.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CLineEdit.h"
#include "widgets/ScrollArea.h"

#include <QTest>
#include <memory>

class EntryFixture {
public:
    EntryFixture() : settings(std::make_unique<CAppSettings>()) {
        df = std::make_unique<CDataFile>(nullptr, settings.get(), false);
        df->setCFileName(QStringLiteral("fixture.hx"));
        df->setCFilePath(QStringLiteral("/nonexistent"));
    }

    void addPages(int n) {
        for (int p = 0; p < n; ++p) {
            df->doc.forms.append(CDataFile::sForm{QStringLiteral("Page %1").arg(p + 1), QIcon()});
        }
    }

    // Appends a field on a page at a packed place; returns its position.
    int addField(CDataFile::EntryTypes type, const QString& id, int page = 1, int editPos = 0,
                 int editSize = 0x0310, const QStringList& values = {}) {
        CDataFile::sdtype def;
        def.type = type;
        def.fieldId = id;
        def.caption = id;
        def.values = values;
        def.page = page;
        def.editPos = editPos;
        def.editSize = editSize;
        def.captionSize = 0x0210;
        df->doc.docHeader.append(def);
        return df->doc.docHeader.size() - 1;
    }

    // Gives the template record its holders and builds the form.
    void open() {
        df->construcDataLine(df->doc.defaultLine);
        win = std::make_unique<CEntryDlgWin>(nullptr, nullptr, settings.get(), false);
        win->m_pEntryDlg->updateLayout(df.get(), true);
    }

    CDataFile::slinedata* addRecord() {
        auto* record = new CDataFile::slinedata;
        df->construcDataLine(record);
        df->doc.records.append(record);
        return record;
    }

    CEntryDlg* form() const { return win->m_pEntryDlg; }

    // Loads a record of the database as the edit command does.
    void load(CDataFile::slinedata* record, bool newLD = false, bool massEdit = false) {
        form()->updateLayout(df.get(), record, newLD, df->getIndex(record->key), massEdit, true, true);
    }

    CEntryDlg::sFieldEditor* entryOf(int field) const {
        for (CEntryDlg::sFieldEditor& e : form()->m_fieldEditors) {
            if (e.fieldIndex == field) {
                return &e;
            }
        }
        return nullptr;
    }
    QWidget* editorOf(int field) const {
        CEntryDlg::sFieldEditor* e = entryOf(field);
        return e ? e->widgets.value(1) : nullptr;
    }
    CLineEdit* lineOf(int field) const { return qobject_cast<CLineEdit*>(editorOf(field)); }

    // Types into a line edit as the user would (a whole new text).
    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    QString id(int n) const { return df->doc.docHeader.at(n).fieldId; }

    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CDataFile> df;
    std::unique_ptr<CEntryDlgWin> win;
};
