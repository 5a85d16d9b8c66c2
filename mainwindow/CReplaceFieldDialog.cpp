#include "mainwindow/CReplaceFieldDialog.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CheckBoxCEListWidget.h"
#include "widgets/CheckboxListWidgetItem.h"
#include "widgets/InertText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "settings/ProgramText.h"

namespace {

bool isTextField(int type) {
    return type == CDataFile::etString || type == CDataFile::etText;
}

// `value` with every occurrence of `find` replaced, scanning left to right
// without overlap; *count receives the number replaced.
QString replaced(const QString& value, const QString& find, const QString& with, Qt::CaseSensitivity cs, int* count) {
    QString result;
    int from = 0;
    *count = 0;
    for (int at = value.indexOf(find, 0, cs); at >= 0; at = value.indexOf(find, from, cs)) {
        if (*count == 0) {
            result.reserve(value.size());
        }
        result.append(value.midRef(from, at - from)).append(with);
        from = at + find.size();
        ++*count;
    }
    if (*count == 0) {
        return value;
    }
    result.append(value.midRef(from));
    return result;
}

} // namespace

CReplaceFieldDialog::CReplaceFieldDialog(CDataFile* db, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_db(db) {
    setWindowModality(Qt::WindowModal);
    setFixedSize(430, 250);
    setWindowTitle(t("Replace"));
    CAppStyle* style = db && db->settings ? db->settings->style.get() : nullptr;

    fieldList = new CheckBoxCEListWidget(db ? db->settings : nullptr, this, QStringLiteral("CReplaceFieldDialog"));
    InertText::plainItemToolTips(fieldList); // the tool tips are field ids
    fieldList->setGeometry(10, 10, 200, 175);
    fieldList->setMovement(QListView::Static);
    fieldList->setFlow(QListView::TopToBottom);
    fieldList->setViewMode(QListView::ListMode);
    fieldList->setSelectionMode(QAbstractItemView::SingleSelection);
    if (style) {
        style->setWidgetStyle(fieldList, DLG_PROMPT, WT_LIST);
    }
    buildFieldList();

    addLabel(t("Replace"), 10);
    findEdit = new QLineEdit(this);
    findEdit->setGeometry(220, 35, 200, 25);
    addLabel(t("Replace With"), 65);
    replaceEdit = new QLineEdit(this);
    replaceEdit->setGeometry(220, 90, 200, 25);
    caseBox = new AweasomeCheckBox(t("Case sensitive"), this);
    caseBox->setGeometry(220, 125, 200, 25);
    caseBox->setStyleSheet(QStringLiteral("font-size: 12px;"));
    caseBox->setChecked(false);

    // Both buttons 30 pixels above the bottom edge, either side of the middle.
    doneButton = new QPushButton(t("Done"), this);
    doneButton->setGeometry(width() / 2 + 10, height() - 30, 80, 20);
    cancelButton = new QPushButton(t("Cancel"), this);
    cancelButton->setGeometry(width() / 2 - 90, height() - 30, 80, 20);
    if (style) {
        style->setWidgetStyle(doneButton, DLG_PROMPT, WT_OK_BUTTON);
        style->setWidgetStyle(cancelButton, DLG_PROMPT, WT_CANCEL_BUTTON);
    }
    connect(doneButton, &QPushButton::clicked, this, &CReplaceFieldDialog::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CReplaceFieldDialog::OnCancel);
}

CReplaceFieldDialog::~CReplaceFieldDialog() = default;

void CReplaceFieldDialog::buildFieldList() {
    if (!m_db) {
        return;
    }
    for (const CDataFile::sdtype& def : m_db->doc.docHeader) {
        if (!isTextField(def.type)) {
            continue;
        }
        auto* item = new CheckboxListWidgetItem(def.caption);
        item->setData(Qt::ToolTipRole, def.fieldId);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        fieldList->addItem(item, false);
        item->setSkipSetCheckState(false);
        item->setCheckState(Qt::Unchecked, false);
        item->setSkipSetCheckState(true);
    }
}

void CReplaceFieldDialog::addLabel(const QString& text, int y) {
    auto* label = new QLabel(text, this);
    label->setGeometry(220, y, 200, 25);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("font-size: 12px;"));
}

QStringList CReplaceFieldDialog::checkedFieldIds() const {
    QStringList ids;
    for (int row = 0; row < fieldList->count(); ++row) {
        CheckboxListWidgetItem* item = fieldList->item(row);
        if (item && item->getChecked()) {
            ids << item->data(Qt::ToolTipRole).toString();
        }
    }
    return ids;
}

void CReplaceFieldDialog::message(const QString& text) {
    CInfoDlgWin::showInfoMessageBox(t("Message"), text, m_db ? m_db->settings : nullptr, parentWidget());
}

int CReplaceFieldDialog::replaceInRecords(CDataFile* db, const QStringList& fieldIds, const QString& find,
                                          const QString& with, Qt::CaseSensitivity cs) {
    if (!db || find.isEmpty()) {
        return 0;
    }
    int total = 0;
    for (const QString& id : fieldIds) {
        const int index = db->indexByFieldID(id);
        if (index < 0 || index >= db->doc.docHeader.size()) {
            continue;
        }
        const auto type = CDataFile::EntryTypes(db->doc.docHeader.at(index).type);
        if (!isTextField(type)) {
            continue;
        }
        for (CDataFile::slinedata* record : db->doc.records) {
            const QString value = record->getStringValue(index, type, id);
            if (value.isEmpty()) {
                continue;
            }
            int count = 0;
            const QString changed = replaced(value, find, with, cs, &count);
            if (count > 0) {
                record->setStringValue(index, changed, type, id);
                record->setTextValueNoModified(index, changed, type, id);
                total += count;
            }
        }
    }
    return total;
}

void CReplaceFieldDialog::OnOk() {
    const QStringList ids = checkedFieldIds();
    if (ids.isEmpty()) {
        message(t("Choose at least one field."));
        return;
    }
    if (findEdit->text().isEmpty()) {
        message(t("Use keywords."));
        return;
    }
    const Qt::CaseSensitivity cs = caseBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int total = replaceInRecords(m_db, ids, findEdit->text(), replaceEdit->text(), cs);
    message(t("Replaced") + QLatin1Char(' ') + QString::number(total) + QLatin1Char(' ') + t("values"));
    if (total > 0) {
        m_db->localData.modified = true;
        accept();
    } else {
        reject();
    }
}

void CReplaceFieldDialog::OnCancel() {
    reject();
}
