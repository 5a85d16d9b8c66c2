#pragma once
// A small database for the template editor tests: pages "Main", "Details"
// (and more on request), three String fields on page 1 side by side, an
// Icon field, and an editor built on it with every question answered and
// every dialog run by the test.

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "structure/CTEPageItem.h"
#include "structure/CTmplEditor.h"
#include "structure/CTmplEditorWin.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace tmplfixture {

inline CDataFile::sdtype field(const QString& id, int type, int page, int column, int row = 0) {
    CDataFile::sdtype def;
    def.fieldId = id;
    def.caption = id.toUpper();
    def.type = type;
    def.page = page;
    def.captionPos = column + row * 256;
    def.captionSize = 16 + 2 * 256;
    def.editPos = column + (row + 2) * 256;
    def.editSize = 16 + 3 * 256;
    return def;
}

struct Editor {
    explicit Editor(int pages = 2, int docType = 0) {
        data.doc.docType = docType;
        for (int i = 0; i < pages; ++i) {
            data.doc.forms.append({i == 0 ? QStringLiteral("Main") : QStringLiteral("Page %1").arg(i + 1), QIcon()});
        }
        data.doc.docHeader = {field(QStringLiteral("title"), CDataFile::etString, 1, 0),
                              field(QStringLiteral("b"), CDataFile::etString, 1, 20),
                              field(QStringLiteral("c"), CDataFile::etString, 1, 40),
                              field(QStringLiteral("icon"), CDataFile::etIcon, 1, 60)};
        data.construcDataLine(data.doc.defaultLine);
    }
    // Builds the editor; call after changing the database.
    void open(QStringList protectedIds = {QString(), QStringLiteral("title"), QStringLiteral("images")}) {
        win = std::make_unique<CTmplEditorWin>(&data, &settings, nullptr);
        ed = win->m_pTmplEditor;
        ed->m_protectedIds = protectedIds;
        ed->m_pageIcons = {{QStringLiteral("Main"), QIcon()}, {QStringLiteral("Item details"), QIcon()}};
        ed->m_askFunction = [this](const QString&, const QString& text) {
            questions << text;
            return answer;
        };
        ed->m_runDialog = [this](QDialog* dialog) {
            if (onDialog) {
                onDialog(dialog);
            }
        };
        ed->init();
        win->show();
    }
    QStringList itemIds() const {
        QStringList ids;
        for (const CTEPageItem* item : ed->m_items) {
            ids << item->fieldId() + (item->isCaption() ? QStringLiteral(":c") : QStringLiteral(":e"));
        }
        return ids;
    }

    CAppSettings settings;
    CDataFile data{nullptr, nullptr, false};
    std::unique_ptr<CTmplEditorWin> win;
    CTmplEditor* ed = nullptr;
    QStringList questions;
    int answer = 0;
    std::function<void(QDialog*)> onDialog;
};

} // namespace tmplfixture
