/*
 * Edits the currency and date settings held in the database's document. The constructor builds the
 * widgets, fills them from doc.curSettings, then styles and places them. Nothing is written back
 * until OnOk, which copies the boxes into the same record, sets result and closes; OnExit closes
 * without copying. The database may be null: the boxes then keep their initial state and Ok stores
 * nothing, though result still becomes 1.
 */
#include "dialogs/CCurSettingsDlg.h"

#include "database/CDataFile.h"
#include "dialogs/DialogFrame.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeComboBox.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "settings/ProgramText.h"

CCurSettingsDlg::CCurSettingsDlg(CDataFile* database, CAppSettings* settings, QWidget* parent)
    : QWidget(parent),
      dateFormats{"MM/dd/yyyy", "dd/MM/yyyy", "yyyy/MM/dd", "yyyy/dd/MM"},
      dateFormatsShown{"MM/DD/YYYY", "DD/MM/YYYY", "YYYY/MM/DD", "YYYY/DD/MM"},
      df(database),
      settings(settings) {
    positionLabel = makeLabel("Position", 15);
    formatLabel = makeLabel("Format", 45);
    symbolLabel = makeLabel("Currency", 75);
    dateLabel = makeLabel("Date Format", 105);
    positionBox = makeBox({t("Hidden"), t("Left"), t("Right")}, false, 15);
    formatBox = makeBox({t("Float") + " (12.3)", t("Fixed") + " (12.30)"}, false, 45);
    symbolBox = makeBox({"$", QString(QChar(0x20AC)), QString(QChar(0x00A3)), QString(QChar(0x00A5)), "Fr", "USD",
                         "EUR", "GBP", "CAD", "AUD", "JPY", "CHF"},
                        true, 75);
    dateBox = makeBox(dateFormatsShown, false, 105);

    if (df) {
        const CDataFile::sCurSettings& cur = df->doc.curSettings;
        // An index outside the list selects no entry instead of a wrong one; the number format is
        // treated likewise.
        positionBox->setCurrentIndex(cur.curPosition >= 0 && cur.curPosition < positionBox->count() ? cur.curPosition : -1);
        formatBox->setCurrentIndex(cur.numFormat >= 0 && cur.numFormat < formatBox->count() ? cur.numFormat : -1);
        // The symbol is free text, so one that is not in the list is still shown.
        symbolBox->setEditText(cur.curSymbol);
        // A form outside the four leaves no entry chosen.
        dateBox->setCurrentIndex(dateFormats.indexOf(cur.dateFormat));
    }

    okButton = new QPushButton(t("Ok"), this);
    cancelButton = new QPushButton(t("Cancel"), this);
    connect(okButton, &QPushButton::clicked, this, &CCurSettingsDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CCurSettingsDlg::OnExit);
    // All widgets must exist before this call, as it styles each of them. The buttons are placed
    // after it because their y depends on height(), and initStyle hands the dialog size to
    // DialogFrame::place; at a height of 190 they sit at y 160.
    initStyle();
    okButton->setGeometry(220, height() - 30, 80, 20);
    cancelButton->setGeometry(310, height() - 30, 80, 20);
}

// The box becomes a child of the dialog, so Qt deletes it with the dialog.
AweasomeComboBox* CCurSettingsDlg::makeBox(const QStringList& items, bool editable, int y) {
    auto* box = new AweasomeComboBox(false, QStringLiteral("CCurSettingsDlg"), settings, this);
    box->setEditable(editable);
    box->addItems(items);
    box->setGeometry(130, y, 250, 22);
    box->setEnablePopupFix(true);
    box->setPopupFixOption(3);
    return box;
}

QLabel* CCurSettingsDlg::makeLabel(const char* text, int y) {
    auto* label = new QLabel(t(text), this);
    label->setGeometry(25, y, 150, 22);
    return label;
}

void CCurSettingsDlg::initStyle() {
    DialogFrame::style(settings, this, DLG_TOOL, WT_DIALOG);
    DialogFrame::style(settings, okButton, DLG_TOOL, WT_OK_BUTTON);
    DialogFrame::style(settings, cancelButton, DLG_TOOL, WT_CANCEL_BUTTON);
    for (QLabel* label : {positionLabel, formatLabel, symbolLabel, dateLabel}) {
        DialogFrame::style(settings, label, DLG_TOOL, WT_LABEL);
    }
    for (AweasomeComboBox* box : {positionBox, formatBox, symbolBox, dateBox}) {
        DialogFrame::style(settings, box, DLG_TOOL, WT_COMBO);
        box->updateStyle();
    }
    DialogFrame::place(this, t("Currency, Date Settings"), QSize(dialogWidth, dialogHeight));
}

void CCurSettingsDlg::OnOk() {
    if (df) {
        CDataFile::sCurSettings& cur = df->doc.curSettings;
        // The box is editable, so the typed text can be longer than the 16 characters kept.
        cur.curSymbol = symbolBox->currentText().left(maxSymbolLength);
        // A box without a chosen entry reports -1, which is stored as 0. An out-of-range format or
        // position is therefore replaced by the first entry on Ok, unlike the date form below.
        cur.numFormat = qMax(0, formatBox->currentIndex());
        cur.curPosition = qMax(0, positionBox->currentIndex());
        // A stored form the list does not know is kept as it was.
        const int date = dateBox->currentIndex();
        if (date >= 0 && date < dateFormats.size()) {
            cur.dateFormat = dateFormats.at(date);
        }
    }
    // Set before closing, so a caller that reads it once the frame has closed can tell Ok from
    // Cancel.
    result = 1;
    closeFrame();
}

void CCurSettingsDlg::OnExit() {
    closeFrame();
}

// The dialog sits inside a frame, so the parent is what has to close; closing this widget alone
// would leave the frame open. Without a parent the dialog closes itself.
void CCurSettingsDlg::closeFrame() {
    if (QWidget* frame = parentWidget()) {
        frame->close();
    } else {
        close();
    }
}

void CCurSettingsDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
}

void CCurSettingsDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
}
