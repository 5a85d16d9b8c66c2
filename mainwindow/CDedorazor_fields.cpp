// The field calculator (a script's result written into one numeric field of
// every record), its formula editor, and text replacement in fields.
#include "mainwindow/CDedorazor.h"

#include "mainwindow/CReplaceFieldDialog.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "statistics/CSDLItem.h"
#include "statistics/CScriptDlgWin.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/CInfoDlg.h"
#include "widgets/CInfoDlgWin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include "settings/ProgramText.h"

// Runs a script over the records and writes its result into one chosen field, after a warning that
// must be confirmed. The script and the id of the destination field are kept in the document
// properties under the two keys below, and the calculation takes the script from there and not
// from its line edit. The formula editor stores the script in the same property and refreshes the
// line edit through calcScriptEdit, which is set only while the calculator is open. Text
// replacement runs in a dialog of its own and ends in a full refresh when accepted.
const QString CDedorazor::calcFieldScriptKey = QStringLiteral("calcFieldScript");
const QString CDedorazor::calcFieldIdKey = QStringLiteral("calcFieldId");

namespace {

bool isCalculated(int type) {
    return type == CDataFile::etNumber || type == CDataFile::etInteger || type == CDataFile::etRating;
}

} // namespace

void CDedorazor::fillCalcDestinations(AweasomeComboBox* box) {
    const QString storedId = datafile->doc.docProperties.value(calcFieldIdKey);
    // With nothing stored the position is -1, which no field matches, so the first calculable
    // field stays the preselected one.
    const int stored = storedId.isEmpty() ? -1 : datafile->indexByFieldID(storedId);
    int current = 0;
    for (int i = 0; i < datafile->doc.docHeader.size(); ++i) {
        const CDataFile::sdtype& def = datafile->doc.docHeader.at(i);
        if (!isCalculated(def.type)) {
            continue;
        }
        if (i == stored) {
            // The count before adding is the row this field is about to get. With the fields
            // String, Number, Text and Integer and the Integer stored, Number takes row 0 and the
            // count is 1 when Integer is reached, so row 1 is preselected.
            current = box->count();
        }
        box->addItem(def.caption, def.fieldId);
    }
    if (box->count() > 0) {
        box->setCurrentIndex(current);
    }
}

void CDedorazor::OnFieldCalculator() {
    if (datafile->isDocEmpty()) {
        return;
    }
    if (ask(t("Recalculation makes irreversible actions.") + QLatin1Char('\n') + t("Do You want to continue?"),
            t("Warning")) != 0) {
        return;
    }
    QPointer<CInfoDlgWin> frame = new CInfoDlgWin(settings, this, 1.0, 400);
    frame->cancelButtonOkCancelApperCase();
    frame->setWindowTitle(t("Field Calculator"));
    CInfoDlg* content = frame->getContent();
    content->okButton->setText(t("Apply"));
    content->cancelButton->setText(t("Close"));

    calcScriptEdit = new QLineEdit(content);
    calcScriptEdit->setReadOnly(true);
    calcScriptEdit->setText(datafile->doc.docProperties.value(calcFieldScriptKey));
    calcScriptEdit->setGeometry(70, 60, 200, 25);
    auto* edit = new QPushButton(t("Edit"), content);
    edit->setGeometry(calcScriptEdit->geometry().right() + 6, 60, 60, 25);
    settings->style->setWidgetStyle(edit, DLG_MAIN, WT_BUTTON);
    connect(edit, &QPushButton::clicked, this, &CDedorazor::OnShowFormulaEditor);
    auto* label = new QLabel(t("Destination Field"), content);
    label->move(75, 90);
    label->setStyleSheet(QStringLiteral("font-size: 12px;"));
    auto* destination = new AweasomeComboBox(false, QStringLiteral("CDedorazor"), settings, content);
    destination->setGeometry(70, 110, 263, 25);
    settings->style->setWidgetStyle(destination, DLG_MAIN, WT_COMBO);
    fillCalcDestinations(destination);

    frame->exec();
    // The guarded pointer is null when the frame was destroyed inside exec; its content would be
    // gone with it, so the pointer is tested first.
    if (frame && content->result == 0) {
        // The box stays in view while the records are recalculated.
        frame->show();
        const QString fieldId = destination->currentData().toString();
        datafile->doc.docProperties.insert(calcFieldIdKey, fieldId);
        datafile->calcFormulaField(datafile->doc.docProperties.value(calcFieldScriptKey), fieldId);
        datafile->localData.modified = true;
        UpdateList(true, false, QString());
        if (listWidget && listWidget->cardList && listWidget->cardList->isVisible()) {
            OnThumb();
        }
        if (itemPreview) {
            itemPreview->updateDetails();
            itemPreview->slotStatsRefresh();
        }
        frame->hide();
        inform(t("Recalculation completed"), t("Message"));
    }
    // Cleared before the frame deletes the line edit, so a later formula editor finds null and not
    // a dangling pointer.
    calcScriptEdit = nullptr;
    delete frame;
}

void CDedorazor::OnShowFormulaEditor() {
    // The editor works on a temporary item that carries the script in and out; it is released
    // after the editor has been deleted.
    auto item = std::make_unique<CSDLItem>(settings);
    item->kind = 13;
    item->script = datafile->doc.docProperties.value(calcFieldScriptKey);
    auto* editor = new CScriptDlgWin(datafile, settings, item.get(), this);
    editor->exec();
    delete editor;
    datafile->doc.docProperties.insert(calcFieldScriptKey, item->script);
    if (calcScriptEdit) {
        calcScriptEdit->setText(item->script);
    }
}

void CDedorazor::OnFieldReplace() {
    if (datafile->isDocEmpty()) {
        return;
    }
    if (ask(t("Replace makes irreversible actions.") + QLatin1Char('\n') + t("Do You want to continue?"),
            t("Warning")) != 0) {
        return;
    }
    QPointer<CReplaceFieldDialog> dialog = new CReplaceFieldDialog(datafile, this);
    // The result is kept apart so that the dialog can be deleted before the refresh starts.
    const int result = dialog->exec();
    delete dialog;
    if (result == QDialog::Accepted) {
        OnRefreshAll();
    }
}
