/*
 * Lets the user choose a delimiter and an encoding for a CSV transfer and hands both back as item
 * data. The constructor creates the controls, fills the lists, applies the style and frame, and
 * places the controls last. OK records its result and closes the enclosing window, while Cancel
 * only closes it, so the caller learns the outcome from result and then reads the two choices. The
 * mode changes just the window title and whether automatic delimiter detection is offered.
 */
#include "reports/CCSVTransferDlg.h"

#include "reports/ReportDialogs.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeComboBox.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include "settings/ProgramText.h"

namespace {

constexpr QSize kTransferSize(400, 120);

// Separates the label shown in the list from the codec name returned to the caller, so
// "ANSI(Windows-1251)" can be displayed while "Windows-1251" is used.
struct Entry {
    const char* text;
    const char* data;
};

constexpr Entry encodings[] = {
    {"UTF-8", "UTF-8"},
    {"UTF-16", "UTF-16"},
    {"UTF-16BE", "UTF-16BE"},
    {"UTF-16LE", "UTF-16LE"},
    {"ANSI(Windows-1251)", "Windows-1251"},
    {"ANSI(Windows-1252)", "Windows-1252"},
    {"ANSI(Windows-1253)", "Windows-1253"},
    {"ANSI(Windows-1254)", "Windows-1254"},
    {"ANSI(Windows-1255)", "Windows-1255"},
    {"ANSI(Windows-1256)", "Windows-1256"},
    {"ANSI(Windows-1257)", "Windows-1257"},
    {"ANSI(Windows-1258)", "Windows-1258"},
};

} // namespace

CCSVTransferDlg::CCSVTransferDlg(CDataFile* dataFile, CAppSettings* settings, QWidget* parent, int mode)
    : QWidget(parent), settings(settings), dataFile(dataFile), mode(mode) {
    okButton = new QPushButton(t("Ok"), this);
    cancelButton = new QPushButton(t("Cancel"), this);
    for (QPushButton* button : {okButton, cancelButton}) {
        button->resize(80, 20);
        // Stops Qt from making a focused button the dialog's default, which Enter would press.
        button->setAutoDefault(false);
    }
    connect(okButton, &QPushButton::clicked, this, &CCSVTransferDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CCSVTransferDlg::OnExit);

    delimiterList = new AweasomeComboBox(false, QStringLiteral("CCSVTransferDlg"), settings, this);
    encodingList = new AweasomeComboBox(false, QStringLiteral("CCSVTransferDlg"), settings, this);
    for (AweasomeComboBox* list : {delimiterList, encodingList}) {
        list->setEditable(false);
        list->resize(250, 22);
    }
    fillLists();

    delimiterLabel = new QLabel(t("Delimiter"), this);
    encodingLabel = new QLabel(t("Encoding"), this);
    delimiterLabel->resize(150, 22);
    encodingLabel->resize(150, 22);

    // Needs all controls to exist, since it passes each of them on without a null check. It also
    // comes before placeControls, which reads the height after the frame has been given its size.
    initStyle();
    placeControls();
}

void CCSVTransferDlg::fillLists() {
    if (mode == 1) {
        // Only the label is translated. The data stays "Auto" in every language, so the caller can
        // compare against it.
        delimiterList->addItem(t("Auto"), QStringLiteral("Auto"));
    }
    delimiterList->addItem(QStringLiteral(","), QStringLiteral(","));
    delimiterList->addItem(QStringLiteral(";"), QStringLiteral(";"));
    // The data is the tab character itself, not the word shown.
    delimiterList->addItem(QStringLiteral("Tab"), QStringLiteral("\t"));
    for (const Entry& entry : encodings) {
        encodingList->addItem(QString::fromLatin1(entry.text), QString::fromLatin1(entry.data));
    }
}

void CCSVTransferDlg::placeControls() {
    // Buttons are measured from the bottom edge and the lists from the top: at a height of 120 the
    // buttons sit at y = 90, below the second list, which ends at 67.
    const int buttonsY = height() - 30;
    okButton->move(220, buttonsY);
    cancelButton->move(310, buttonsY);
    delimiterList->move(130, 15);
    encodingList->move(130, 45);
    delimiterLabel->move(25, 15);
    encodingLabel->move(25, 45);
}

void CCSVTransferDlg::initStyle() {
    // Settings or style may be missing; the controls then keep their own look, but the lists are
    // still updated and the frame is still placed and titled.
    if (settings && settings->style) {
        const CAppStyle* style = settings->style.get();
        style->setWidgetStyle(this, DLG_TOOL, WT_DIALOG);
        style->setWidgetStyle(okButton, DLG_TOOL, WT_OK_BUTTON);
        style->setWidgetStyle(cancelButton, DLG_TOOL, WT_CANCEL_BUTTON);
        style->setWidgetStyle(delimiterLabel, DLG_TOOL, WT_LABEL);
        style->setWidgetStyle(encodingLabel, DLG_TOOL, WT_LABEL);
        style->setWidgetStyle(delimiterList, DLG_TOOL, WT_COMBO);
        style->setWidgetStyle(encodingList, DLG_TOOL, WT_COMBO);
    }
    delimiterList->updateStyle();
    encodingList->updateStyle();
    delimiterList->setEnablePopupFix(true);
    delimiterList->setPopupFixOption(3);
    encodingList->setEnablePopupFix(true);
    encodingList->setPopupFixOption(6);

    hxreports::placeReportFrame(this, kTransferSize, mode == 1 ? t("Import") : t("Export"));
}

QString CCSVTransferDlg::codecName() const {
    return encodingList->currentData().toString();
}

// Returns the item data, not the label, so the result does not depend on the interface language.
QString CCSVTransferDlg::delimiter() const {
    return delimiterList->currentData().toString();
}

void CCSVTransferDlg::OnOk() {
    // Set before closing, because the caller may read it as soon as the window has closed.
    result = 1;
    if (QWidget* frame = window()) {
        frame->close();
    }
}

// Leaves result untouched, so cancelling looks the same to the caller as closing the window by its
// frame.
void CCSVTransferDlg::OnExit() {
    if (QWidget* frame = window()) {
        frame->close();
    }
}

void CCSVTransferDlg::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    // Without a style nothing is drawn here, and the widget keeps its plain background.
    if (settings && settings->style) {
        QPainter painter(this);
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
}

void CCSVTransferDlg::resizeEvent(QResizeEvent* event) {
    // placeControls is not called from here, so the buttons' distance from the bottom is not
    // recalculated by this class when the height changes.
    ASProcessResizeEvent(this, event);
    QWidget::resizeEvent(event);
}
