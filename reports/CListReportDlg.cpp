/*
 * Shows an 800 by 600 panel with Ok and Cancel inside a parent frame, which it titles, sizes and
 * closes itself. The caller learns the choice from m_nResult after the frame has closed.
 */
#include "reports/CListReportDlg.h"

#include "reports/ReportDialogs.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"

#include <QPainter>
#include <QPushButton>

CListReportDlg::CListReportDlg(CDataFile* data, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), m_pData(data), m_pSettings(settings) {
    m_pOk = new QPushButton(StaticTranslate::t(QStringLiteral("Ok")), this);
    m_pCancel = new QPushButton(StaticTranslate::t(QStringLiteral("Cancel")), this);
    m_pOk->resize(100, 20);
    m_pCancel->resize(100, 20);
    connect(m_pOk, &QPushButton::clicked, this, &CListReportDlg::OnOk);
    connect(m_pCancel, &QPushButton::clicked, this, &CListReportDlg::OnExit);
    // initStyle sets the 800 by 600 size that the moves below read, so it comes first: Ok lands at
    // (290, 570) and Cancel at (410, 570).
    initStyle();
    m_pOk->move(width() / 2 - 110, height() - 30);
    m_pCancel->move(width() / 2 + 10, height() - 30);
}

void CListReportDlg::initStyle() {
    if (m_pSettings && m_pSettings->style) {
        m_pSettings->style->setWidgetStyle(this, DLG_TOOL, WT_DIALOG);
        m_pSettings->style->setWidgetStyle(m_pOk, DLG_TOOL, WT_BUTTON);
        m_pSettings->style->setWidgetStyle(m_pCancel, DLG_TOOL, WT_BUTTON);
    }
    resize(800, 600);
    QWidget* frame = parentWidget();
    if (!frame) {
        return;
    }
    frame->setWindowTitle(StaticTranslate::t(QStringLiteral("PDF List Report")));
    frame->setFixedSize(800, 600);
    // Changing the window flags hides a window that is already shown, so this belongs before the
    // frame is shown.
    frame->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    hxreports::centreOverCaller(frame, QSize(800, 600));
}

void CListReportDlg::OnOk() {
    // Set before closing, so it is in place when the caller goes on. OnExit leaves it at 0.
    m_nResult = 1;
    if (parentWidget()) {
        parentWidget()->close();
    }
}

void CListReportDlg::OnExit() {
    if (parentWidget()) {
        parentWidget()->close();
    }
}

void CListReportDlg::paintEvent(QPaintEvent*) {
    if (m_pSettings && m_pSettings->style) {
        QPainter painter(this);
        m_pSettings->style->drawMainDlg(painter, this, DLG_TOOL, false);
    }
}

void CListReportDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
}
