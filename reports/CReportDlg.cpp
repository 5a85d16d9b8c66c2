/*
 * Lays out six picture buttons in two rows under painted headings and turns a click into a numeric
 * result. The constructor creates the buttons from one table and connects each to its slot, then
 * initStyle styles and places them. Every command slot goes through choose, which stores the code,
 * may mark the database as modified, and closes the enclosing window through OnExit. The dialog
 * starts no report itself, so the code has to be read from it after the window has closed.
 */
#include "reports/CReportDlg.h"

#include "database/CDataFile.h"
#include "reports/ReportDialogs.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"

#include <QPainter>
#include <QToolButton>
#include "settings/ProgramText.h"

namespace {

// The layout rests on this size: three buttons of 160 with gaps and margins of 16 make 4 * 16 + 3
// * 160 = 544.
constexpr QSize kReportDlgSize(544, 342);
constexpr int columns[] = {16, 192, 368};

} // namespace

CReportDlg::CReportDlg(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), settings(settings), dataFile(dataFile) {
    // Each entry holds the address of a button member, so the loop can create the button and fill
    // the member in one pass.
    const struct {
        QToolButton** button;
        QString text;
        const char* icon;
        void (CReportDlg::*slot)();
    } buttons[] = {
        {&advButton, t("Advanced Report"), "rep-adv.png", &CReportDlg::OnAdvReport},
        {&listButton, t("Checklist Wizard"), "rep-wiz-list.png", &CReportDlg::OnContentList},
        {&cardsButton, t("Cards Wizard"), "rep-wiz-card.png", &CReportDlg::OnCards},
        {&pdfButton, t("PDF List Report"), "rep-pdf.png", &CReportDlg::OnPDF},
        {&fullButton, t("Full report") + QStringLiteral("\r\n") + t("for all visible items"), "rep-html.png",
         &CReportDlg::OnFullReport},
        {&htmlButton, t("HTML Report") + QStringLiteral("\r\n") + t("browsable collection"), "rep-html.png",
         &CReportDlg::OnHTML},
    };
    const QString folder = settings ? settings->imagesPath : QString();
    for (const auto& entry : buttons) {
        auto* button = new QToolButton(this);
        button->setText(entry.text);
        // The folder and the file name are joined as they are, so imagesPath has to end with a
        // separator.
        button->setIcon(QIcon(QPixmap(folder + QString::fromLatin1(entry.icon))));
        button->setIconSize(QSize(64, 64));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(160, 128);
        connect(button, &QToolButton::clicked, this, entry.slot);
        *entry.button = button;
    }
    // Comes last because initStyle uses all six button members.
    initStyle();
}

void CReportDlg::initStyle() {
    if (settings && settings->style) {
        const CAppStyle* style = settings->style.get();
        style->setWidgetStyle(this, DLG_EDITOR, WT_DIALOG);
        for (QToolButton* button : {advButton, listButton, cardsButton, pdfButton, fullButton, htmlButton}) {
            style->setWidgetStyle(button, DLG_EDITOR, WT_BUTTON);
        }
    }
    hxreports::placeReportFrame(this, kReportDlgSize, t("Report manager"));
    const int h = kReportDlgSize.height();
    QToolButton* const top[] = {advButton, listButton, cardsButton};
    QToolButton* const bottom[] = {pdfButton, fullButton, htmlButton};
    for (int i = 0; i < 3; ++i) {
        // The rows start at 342 - 310 = 32 and 342 - 143 = 199. With buttons 128 high this leaves
        // 160 to 199 free for the second heading.
        top[i]->move(columns[i], h - 310);
        bottom[i]->move(columns[i], h - 143);
    }
}

void CReportDlg::choose(int code, bool marksModified) {
    // The result is stored before the window closes, so it is in place when the caller goes on.
    result = code;
    if (marksModified && dataFile) {
        dataFile->localData.modified = true;
    }
    OnExit();
}

// The codes must match the list at `result` in the header. Only the custom reports and the two
// wizards mark the database as modified.
void CReportDlg::OnPDF() { choose(1, false); }
void CReportDlg::OnHTML() { choose(2, false); }
void CReportDlg::OnAdvReport() { choose(3, true); }
void CReportDlg::OnFullReport() { choose(4, false); }
void CReportDlg::OnContentList() { choose(5, true); }
void CReportDlg::OnCards() { choose(6, true); }

void CReportDlg::OnExit() {
    // window() is the outermost frame around this widget, so the whole dialog closes and not just
    // its content. Without a prior choice, result stays -1.
    if (QWidget* frame = window()) {
        frame->close();
    }
}

void CReportDlg::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
    CAppStyle::setTextStyle(painter, DLG_TOOL);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    painter.drawText(QRect(16, 5, 300, 25), flags, t("Advanced Reporting Tools"));
    painter.drawText(QRect(16, 168, 300, 25), flags, t("Basic Reporting Tools"));
}

void CReportDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
    QWidget::resizeEvent(event);
}
