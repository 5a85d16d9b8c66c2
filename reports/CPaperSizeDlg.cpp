/*
 * Asks for a title and a page size, or for a page count once addSeqCombo has been called, and
 * stores the result in members when Ok is pressed. The paper, orientation and unit boxes and the
 * two size fields rewrite each other, so each handler cuts the signal connections with
 * disconnectUI while it writes and restores them with connectUI afterwards. m_nUnits names the
 * unit of the numbers now in the fields, while m_dWidth and m_dHeight are in inches. block and
 * cardMode() choose which controls are shown and where they sit.
 */
#include "reports/CPaperSizeDlg.h"

#include "reports/ReportDialogs.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/FileFunctions.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeComboBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;
// Sizes match a paper within this many inches on each side.
constexpr double kPaperTolerance = 0.02;
constexpr double kMinInches = 0.1;
constexpr double kMaxInches = 50;
constexpr int kMaxPages = 100000;
constexpr int kOrientationVertical = 0;
constexpr int kOrientationHorizontal = 1;

double number(const QLineEdit* edit) {
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString twoDecimals(double v) {
    return QString::number(v, 'f', 2);
}

} // namespace

CPaperSizeDlg::CPaperSizeDlg(CAppSettings* settings, QWidget* parent, bool block, int type)
    : QWidget(parent), m_nType(type), m_bBlock(block), m_pSettings(settings) {
    m_pOk = new QPushButton(StaticTranslate::t(QStringLiteral("Ok")), this);
    m_pCancel = new QPushButton(StaticTranslate::t(QStringLiteral("Cancel")), this);
    for (QPushButton* button : {m_pOk, m_pCancel}) {
        button->resize(80, 20);
        button->setProperty("theUpperCase", true);
    }
    connect(m_pOk, &QPushButton::clicked, this, &CPaperSizeDlg::OnOk);
    connect(m_pCancel, &QPushButton::clicked, this, &CPaperSizeDlg::OnCancel);
    // Must run before the paper box is filled: an index in that box is used directly as an index
    // into m_papers.
    buildPapers();

    const bool pageMode = block && !cardMode();
    m_pTitleLabel = new QLabel(StaticTranslate::t(QStringLiteral("Title")), this);
    m_pSizeLabel = new QLabel(StaticTranslate::t(pageMode ? QStringLiteral("Size") : QStringLiteral("Paper size")), this);
    m_pXLabel = new QLabel(QStringLiteral("X"), this);
    m_pXLabel->setAlignment(Qt::AlignCenter);
    m_pTitle = new QLineEdit(StaticTranslate::t(QStringLiteral("Untitled")), this);
    m_pWidth = new QLineEdit(pageMode ? QStringLiteral("3") : QStringLiteral("8.5"), this);
    m_pHeight = new QLineEdit(pageMode ? QStringLiteral("2") : QStringLiteral("11"), this);
    m_dWidth = pageMode ? 3 : 8.5;
    m_dHeight = pageMode ? 2 : 11;
    setProperty("CPaperSizeDlg_", true);

    m_pPaper = new AweasomeComboBox(false, QStringLiteral("CPaperSizeDlgWin CPaperSizeDlg[CPaperSizeDlg_=true]"),
                                    settings, this);
    for (const sPaper& paper : qAsConst(m_papers)) {
        m_pPaper->addItem(paper.name);
    }
    m_pPaper->setCurrentIndex(0);
    m_pOrientation = new AweasomeComboBox(false, QStringLiteral("CPaperSizeDlg"), settings, this);
    m_pOrientation->addItem(StaticTranslate::t(QStringLiteral("Vertical")));
    m_pOrientation->addItem(StaticTranslate::t(QStringLiteral("Horizontal")));
    m_pUnits = new AweasomeComboBox(false, QStringLiteral("CPaperSizeDlg"), settings, this);
    m_pUnits->addItem(StaticTranslate::t(QStringLiteral("inches")));
    m_pUnits->addItem(StaticTranslate::t(QStringLiteral("mm")));
    m_pPaper->setEnablePopupFix(true);
    m_pPaper->setPopupFixOption(6);
    for (AweasomeComboBox* box : {m_pOrientation, m_pUnits}) {
        box->setEnablePopupFix(true);
        box->setPopupFixOption(3);
    }
    if (cardMode()) {
        m_pSizeLabel->setText(StaticTranslate::t(QStringLiteral("Card Size")));
        m_pPaper->hide();
        m_pOrientation->setCurrentIndex(kOrientationHorizontal);
        m_pOrientation->hide();
    }
    if (pageMode) {
        m_pPaper->hide();
        m_pOrientation->hide();
    }
    // The controls get their starting values and places before connectUI, so setting them up does
    // not run the handlers.
    placeControls();
    connectUI();
    m_strCaption = StaticTranslate::t(cardMode() ? QStringLiteral("Card Properties")
                                      : block    ? QStringLiteral("Properties")
                                                 : QStringLiteral("Report Properties"));
    // Sets the dialog's size, which the button moves below depend on: at 400 by 230, Ok goes to
    // (210, 200) and Cancel to (110, 200).
    initStyle();
    m_pOk->move(width() / 2 + 10, height() - 30);
    m_pCancel->move(width() / 2 - 90, height() - 30);
}

void CPaperSizeDlg::buildPapers() {
    const struct {
        const char* name;
        double width;
        double height;
        int units;
    } papers[] = {
        {"", 0, 0, 0},
        {"Letter (8.5\" x 11\")", 8.5, 11, 0},
        {"Legal (8.5\" x 14\")", 8.5, 14, 0},
        {"Junior Legal (8\" x 5\")", 8, 5, 0},
        {"Ledger (17\" x 11\")", 17, 11, 0},
        {"Tabloid (11\" x 17\")", 11, 17, 0},
        {"", 0, 0, 0},
        {"A3 (297mm x 420mm)", 297, 420, 1},
        {"A4 (210mm x 297mm)", 210, 297, 1},
        {"A5 (148.5mm x 210mm)", 148.5, 210, 1},
        {"A6 (105mm x 148.5mm)", 105, 148.5, 1},
    };
    // Custom has to stay at index 0, because OnPSCombo returns to that index. Units are 0 for
    // inches and 1 for millimetres, and each size is kept in its own unit. Entries without a
    // width, the blank separators among them, are marked noSize.
    m_papers.append({StaticTranslate::t(QStringLiteral("Custom")), 0, 0, 0, true});
    for (const auto& p : papers) {
        m_papers.append({QString::fromUtf8(p.name), p.width, p.height, p.units, p.width == 0});
    }
}

void CPaperSizeDlg::placeControls() {
    const bool compact = m_bBlock || cardMode();
    m_pTitleLabel->setGeometry(10, 20, 100, 20);
    m_pTitle->setGeometry(10, 40, 380, 25);
    m_pSizeLabel->setGeometry(10, 70, 100, 20);
    m_pPaper->setGeometry(10, 90, 250, 25);
    m_pOrientation->setGeometry(265, 90, 125, 25);
    // In the compact layouts the paper and orientation boxes are hidden, so the size row moves up
    // into their place.
    const int row = compact ? 90 : 125;
    m_pWidth->setGeometry(10, row, 80, 25);
    m_pXLabel->setGeometry(90, row + 5, 20, 20);
    m_pHeight->setGeometry(110, row, 80, 25);
    m_pUnits->setGeometry(200, row, 120, 25);
    if (cardMode()) {
        m_pUnits->hide();
        // Cards are entered in millimetres only. The box and m_nUnits are set together so that
        // they agree.
        m_pUnits->setCurrentIndex(1);
        m_nUnits = 1;
    }
}

// A second call without disconnectUI in between would make each handler run twice per change. The
// two lists must stay the same, or a handler would keep firing while the fields are being
// rewritten.
void CPaperSizeDlg::connectUI() {
    connect(m_pPaper, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPaperSizeDlg::OnPSCombo);
    connect(m_pWidth, &QLineEdit::editingFinished, this, &CPaperSizeDlg::OnTextChanged);
    connect(m_pHeight, &QLineEdit::editingFinished, this, &CPaperSizeDlg::OnTextChanged);
    connect(m_pOrientation, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CPaperSizeDlg::OnOrientationCombo);
    connect(m_pUnits, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPaperSizeDlg::OnUnitsCombo);
}

void CPaperSizeDlg::disconnectUI() {
    disconnect(m_pPaper, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPaperSizeDlg::OnPSCombo);
    disconnect(m_pWidth, &QLineEdit::editingFinished, this, &CPaperSizeDlg::OnTextChanged);
    disconnect(m_pHeight, &QLineEdit::editingFinished, this, &CPaperSizeDlg::OnTextChanged);
    disconnect(m_pOrientation, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &CPaperSizeDlg::OnOrientationCombo);
    disconnect(m_pUnits, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPaperSizeDlg::OnUnitsCombo);
}

void CPaperSizeDlg::initStyle() {
    QWidget* frame = parentWidget();
    if (m_pSettings && m_pSettings->style) {
        const CAppStyle& style = *m_pSettings->style;
        style.setWidgetStyle(this, DLG_PROMPT, WT_DIALOG);
        for (QWidget* w : {static_cast<QWidget*>(m_pOk), static_cast<QWidget*>(m_pCancel)}) {
            style.setWidgetStyle(w, DLG_PROMPT, WT_BUTTON);
        }
        for (QWidget* w : {m_pTitle, m_pWidth, m_pHeight}) {
            style.setWidgetStyle(w, DLG_PROMPT, WT_EDIT);
        }
        for (AweasomeComboBox* box : {m_pPaper, m_pOrientation, m_pUnits}) {
            style.setWidgetStyle(box, DLG_PROMPT, WT_COMBO);
            box->updateStyle();
        }
        for (QWidget* w : {m_pTitleLabel, m_pSizeLabel, m_pXLabel}) {
            style.setWidgetStyle(w, DLG_PROMPT, WT_LABEL);
        }
    }
    const QSize size(400, cardMode() ? 200 : 230);
    resize(size);
    if (frame) {
        frame->setWindowTitle(m_strCaption);
        frame->setFixedSize(size);
        frame->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        hxreports::centreOverCaller(frame, size);
    }
}

void CPaperSizeDlg::setSizeEditable(bool on) {
    m_pWidth->setEnabled(on);
    m_pHeight->setEnabled(on);
    m_pUnits->setEnabled(on);
}

void CPaperSizeDlg::OnPSCombo(int) {
    if (cardMode()) {
        return;
    }
    // There is no connectUI here: the call to OnOrientationCombo at the end restores the
    // connections.
    disconnectUI();
    const int i = m_pPaper->currentIndex();
    if (i < 0) {
        setSizeEditable(false);
    } else if (m_papers.at(i).noSize) {
        // Picking a separator falls back to Custom. The fields keep their numbers and can be
        // edited again.
        m_pPaper->setCurrentIndex(0);
        setSizeEditable(true);
    } else {
        const sPaper& paper = m_papers.at(i);
        // The unit is recorded along with the box, so these numbers are not converted later. A4
        // writes 210.00 and 297.00 in millimetres and locks the fields.
        m_nUnits = paper.units;
        m_pUnits->setCurrentIndex(paper.units);
        m_pWidth->setText(twoDecimals(paper.width));
        m_pHeight->setText(twoDecimals(paper.height));
        // The orientation is made to fit the paper first, otherwise the call below could swap the
        // sides of a paper that is wider than high.
        m_pOrientation->setCurrentIndex(paper.width > paper.height ? kOrientationHorizontal : kOrientationVertical);
        setSizeEditable(false);
    }
    OnOrientationCombo(0);
}

void CPaperSizeDlg::OnOrientationCombo(int) {
    if (cardMode()) {
        return;
    }
    disconnectUI();
    const double w = number(m_pWidth);
    const double h = number(m_pHeight);
    // Swaps only while the dialog is visible, so sizes filled in before it is shown keep their
    // order. Horizontal turns 8.50 by 11.00 into 11.00 by 8.50; equal sides stay. The texts are
    // exchanged, not the numbers, so nothing is rounded.
    if (!m_bBlock && isVisible()) {
        const bool horizontal = m_pOrientation->currentIndex() == kOrientationHorizontal;
        if ((horizontal && h > w) || (!horizontal && w > h)) {
            const QString width = m_pWidth->text();
            m_pWidth->setText(m_pHeight->text());
            m_pHeight->setText(width);
        }
    }
    connectUI();
}

void CPaperSizeDlg::OnTextChanged() {
    // The chosen orientation wins over the typed order: entering 11 by 8.5 under Vertical ends as
    // 8.5 by 11.
    OnOrientationCombo(0);
}

void CPaperSizeDlg::OnUnitsCombo(int) {
    const int units = m_pUnits->currentIndex();
    // An unchanged unit must not convert again, or the numbers would be scaled twice.
    if (cardMode() || units == m_nUnits) {
        return;
    }
    disconnectUI();
    m_nUnits = units;
    // 8.5 inches become 215.90 mm. Each change rounds to two decimals, so going back and forth can
    // drift: 210 mm gives 8.27 inches, which gives 210.06 mm.
    const double factor = units == 1 ? kMmPerInch : 1 / kMmPerInch;
    m_pWidth->setText(twoDecimals(number(m_pWidth) * factor));
    m_pHeight->setText(twoDecimals(number(m_pHeight) * factor));
    connectUI();
}

// Picks the paper that matches the size in the fields, comparing in inches whatever the unit. If
// nothing matches, the paper box and the fields stay as they are.
void CPaperSizeDlg::selPaperCombo() {
    m_nUnits = m_pUnits->currentIndex();
    double w = number(m_pWidth);
    double h = number(m_pHeight);
    if (m_nUnits == 1) {
        w /= kMmPerInch;
        h /= kMmPerInch;
    }
    const auto inches = [](const sPaper& p, double v) { return p.units == 1 ? v / kMmPerInch : v; };
    // All papers are tried upright before any is tried sideways. That makes 11 by 17 Tabloid; with
    // the loops exchanged it would meet Ledger sideways first.
    for (const bool sideways : {false, true}) {
        for (int i = 0; i < m_papers.size(); ++i) {
            const sPaper& p = m_papers.at(i);
            if (p.noSize) {
                continue;
            }
            const double pw = inches(p, sideways ? p.height : p.width);
            const double ph = inches(p, sideways ? p.width : p.height);
            // The tolerance absorbs two-decimal rounding: an A4 width typed as 8.27 inches is
            // about 0.002 off the exact 8.2677.
            if (std::fabs(w - pw) < kPaperTolerance && std::fabs(h - ph) < kPaperTolerance) {
                // The connections are live here, so a change of index runs OnPSCombo at once,
                // which rewrites and locks the fields.
                m_pPaper->setCurrentIndex(i);
                m_pOrientation->setCurrentIndex(sideways ? kOrientationHorizontal : kOrientationVertical);
                if (sideways) {
                    // The entry wrote its upright size; the page keeps its own
                    // orientation, so the fields are turned back to it.
                    disconnectUI();
                    const QString width = m_pWidth->text();
                    m_pWidth->setText(m_pHeight->text());
                    m_pHeight->setText(width);
                    connectUI();
                }
                return;
            }
        }
    }
}

// Replaces the size controls with an editable page count. m_pPageSeq being set is also what makes
// OnOk read a count, and m_nPages must hold its starting value before this call.
void CPaperSizeDlg::addSeqCombo() {
    m_pPageSeq = new AweasomeComboBox(true, QStringLiteral("CPaperSizeDlg"), m_pSettings, this);
    m_pPageSeq->addItem(StaticTranslate::t(QStringLiteral("All")));
    for (int i = 1; i <= 10; ++i) {
        m_pPageSeq->addItem(QString::number(i));
    }
    m_pPageSeq->setEditable(true);
    m_pPageSeq->setEnableComboBoxViewHeightAndPositionFix(true);
    m_pPageSeq->setPopupViewWidthShift(0);
    m_pPageSeq->setPopupViewHeightShift(1);
    m_pPageSeq->setPopupViewLeftShift(-1);
    // The selectors below match on this property, so the name must be the same in both, and it is
    // set before the style sheet is applied because Qt does not restyle on a property change.
    m_pPageSeq->setProperty("m_pPageSeq", true);
    const QString border = m_pSettings && m_pSettings->style
                               ? m_pSettings->style->generateStyleColor(QStringLiteral("aaaaaa"), 0).name()
                               : QStringLiteral("#aaaaaa");
    m_pPageSeq->addStyleSheet(
        QStringLiteral(" CPaperSizeDlgWin CPaperSizeDlg AweasomeComboBox[m_pPageSeq=true][AweasomeComboBox_=true] "
                       "QAbstractItemView[AweasomeComboBoxView_=true]  { border: 1px solid ") +
        border +
        QStringLiteral("; margin-top: 1px; margin-bottom: 0px; margin-left: 0px; margin-right: 0px;  }           "
                       "                    CPaperSizeDlg AweasomeComboBox[m_pPageSeq=true]  > QWidget[popup_=true] "
                       "{ border: none; padding-bottom: 10px;  }"));
    m_pPageSeq->setGeometry(10, 90, 200, 25);
    m_pPageSeq->show();
    m_pSizeLabel->setText(StaticTranslate::t(QStringLiteral("Pages")));
    for (QWidget* w : {static_cast<QWidget*>(m_pWidth), static_cast<QWidget*>(m_pHeight),
                       static_cast<QWidget*>(m_pUnits), static_cast<QWidget*>(m_pXLabel)}) {
        w->hide();
    }
    // 0 stands for All. Other counts are written as text, so one beyond the listed 1 to 10, such
    // as 25, still shows.
    if (m_nPages <= 0) {
        m_pPageSeq->setCurrentIndex(0);
    } else {
        m_pPageSeq->setEditText(QString::number(m_nPages));
    }
}

void CPaperSizeDlg::blinkTitle() {
    const QString previous = m_pTitle->styleSheet();
    const QString red = previous + QStringLiteral(" QLineEdit { border: 1.5px solid red;}");
    QApplication::beep();
    // Passes 0, 2, 4 and 6 are red, so the loop ends on red and the previous style sheet has to be
    // put back after it.
    for (int i = 0; i < 7; ++i) {
        m_pTitle->setStyleSheet(i % 2 == 0 ? red : previous);
        wait(50);
    }
    m_pTitle->setStyleSheet(previous);
    m_pTitle->setFocus();
}

void CPaperSizeDlg::OnOk() {
    // An empty title keeps the dialog open and stores nothing.
    if (m_pTitle->text().isEmpty()) {
        blinkTitle();
        return;
    }
    m_nUnits = m_pUnits->currentIndex();
    double w = number(m_pWidth);
    double h = number(m_pHeight);
    if (m_nUnits == 1) {
        w /= kMmPerInch;
        h /= kMmPerInch;
    }
    // Stored in inches and forced into 0.1 to 50: an unreadable field counts as 0 and becomes 0.1,
    // and 2000 mm, about 78.74 inches, becomes 50.
    m_dWidth = qBound(kMinInches, w, kMaxInches);
    m_dHeight = qBound(kMinInches, h, kMaxInches);
    if (m_pPageSeq) {
        bool ok = false;
        const qint64 pages = m_pPageSeq->currentText().trimmed().toLongLong(&ok);
        // All, like other text that is not a whole number, gives 0. A count of -3 also gives 0,
        // and 250000 is cut to 100000.
        m_nPages = ok ? int(qBound<qint64>(0, pages, kMaxPages)) : 0;
    }
    // Ok is reported as 0 here, unlike in CListReportDlg, where it is 1.
    m_nResult = 0;
    if (parentWidget()) {
        parentWidget()->close();
    }
}

// Leaves m_nResult, m_dWidth, m_dHeight and m_nPages as they were. m_nUnits may already have
// followed the unit box.
void CPaperSizeDlg::OnCancel() {
    if (parentWidget()) {
        parentWidget()->close();
    }
}

void CPaperSizeDlg::OnExit() {
    OnCancel();
}

void CPaperSizeDlg::paintEvent(QPaintEvent*) {
    if (m_pSettings && m_pSettings->style) {
        QPainter painter(this);
        m_pSettings->style->drawMainDlg(painter, this, DLG_PROMPT, false);
    }
}

void CPaperSizeDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
}
