/*
 * Lets the user give a page a title and pick an icon, and reports the outcome in m_nResult. The
 * constructor builds, styles and places the controls, then sets up the parent frame if there is
 * one. Ok and Cancel store their result and close that frame, whereas an empty title keeps it
 * open.
 */
#include "structure/CTEPageDlg.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/FileFunctions.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/DialogFrame.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include "settings/ProgramText.h"

namespace {

// Both flags are off so that Return in the title input does not press a button.
QPushButton* pagePlainButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

CTEPageDlg::CTEPageDlg(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), m_pDataFile(dataFile), m_pSettings(settings) {
    m_pOkButton = pagePlainButton(t("Ok"), this);
    connect(m_pOkButton, &QPushButton::clicked, this, &CTEPageDlg::OnOk);
    m_pCancelButton = pagePlainButton(t("Cancel"), this);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CTEPageDlg::OnCancel);
    m_pTitleEdit = new QLineEdit(this);
    m_pIconList = new AweasomeListWidget(m_pSettings, QStringLiteral("CTEPageDlg"), this);
    m_pIconList->setMovement(QListView::Static);
    m_pIconList->setFlow(QListView::TopToBottom);
    m_pIconList->setViewMode(QListView::IconMode);
    m_pIconList->setIconSize(QSize(64, 64));
    m_pIconList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTitleLabel = new QLabel(t("Title") + QLatin1Char(':'), this);
    m_pIconLabel = new QLabel(t("Icon") + QLatin1Char(':'), this);
    if (m_pSettings && m_pSettings->style) {
        const CAppStyle& style = *m_pSettings->style;
        style.setWidgetStyle(this, DLG_EDITOR, WT_DIALOG);
        style.setWidgetStyle(m_pOkButton, DLG_EDITOR, WT_BUTTON);
        style.setWidgetStyle(m_pCancelButton, DLG_EDITOR, WT_BUTTON);
        style.setWidgetStyle(m_pTitleEdit, DLG_EDITOR, WT_EDIT);
        style.setWidgetStyle(m_pIconList, DLG_EDITOR, WT_LIST);
        style.setWidgetStyle(m_pTitleLabel, DLG_EDITOR, WT_LABEL);
        style.setWidgetStyle(m_pIconLabel, DLG_EDITOR, WT_LABEL);
    }
    resize(kWidth, kHeight);
    // A hidden widget gets its resize event only when shown, so the controls are placed here
    // directly; placeControls() reads the size set just above.
    placeControls();
    QWidget* frame = parentWidget();
    if (!frame) {
        return;
    }
    dialogframe::place(frame, t("Edit"), kWidth, kHeight);
}

void CTEPageDlg::OnOk() {
    if (!m_pTitleEdit->text().isEmpty()) {
        // The result is stored before the frame closes, because the caller reads it once the
        // frame's run has ended.
        m_nResult = 0;
        if (QWidget* frame = parentWidget()) {
            frame->close();
        }
        return;
    }
    const QString own = m_pTitleEdit->styleSheet();
    // The red border is appended to the input's own sheet, so the rest of its look stays while it
    // flashes.
    const QString red = own + QStringLiteral(" QLineEdit { border: 1 solid red;}");
    m_pTitleEdit->setStyleSheet(red);
    QApplication::beep();
    for (int step = 0; step < 7; ++step) {
        wait(50);
        // Even steps restore the input's own sheet and odd ones set the red one. The last step is
        // 6, an even one, so the flashing ends on the own sheet.
        m_pTitleEdit->setStyleSheet(step % 2 == 0 ? own : red);
    }
    m_pTitleEdit->setFocus();
}

void CTEPageDlg::OnCancel() {
    m_nResult = -1;
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

void CTEPageDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_pSettings && m_pSettings->style) {
        m_pSettings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
}

void CTEPageDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
    QWidget::resizeEvent(event);
    placeControls();
}

void CTEPageDlg::placeControls() {
    const int w = width();
    const int h = height();
    // The buttons stand 10 pixels either side of the middle: at a width of 250, Cancel covers x 35
    // to 115 and Ok starts at 135.
    m_pOkButton->setGeometry(w / 2 + 10, h - 30, 80, 20);
    m_pCancelButton->setGeometry(w / 2 - 90, h - 30, 80, 20);
    m_pTitleEdit->setGeometry(10, 30, 230, 28);
    m_pIconList->setGeometry(10, 80, 230, 100);
    m_pTitleLabel->setGeometry(10, 10, 140, 20);
    m_pIconLabel->setGeometry(10, 60, 140, 20);
}
