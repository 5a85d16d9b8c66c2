/*
 * Builds the form's buttons, page stack and tab list, lays them out, and turns clicks and keys
 * into storing, restoring or closing. m_dScale must be set before the parts are made, since their
 * sizes come from it. A tab change sets m_bFirstPageShown and then forces resizeEvent, which reads
 * that flag to decide whether the page stack keeps its content size or is fitted to the view.
 * Closing runs from closeWindow through the parent window's close event back into windowClosing,
 * so the result must be set and the record restored before closeWindow is called.
 */
#include "entry/CEntryDlg.h"

#include "images/CStorage.h"
#include "preview/CWView.h"
#include "preview/CWebPage.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/IconEngine.h"
#include "widgets/ScreenScale.h"
#include "widgets/ScrollArea.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QGraphicsView>
#include <QStackedWidget>
#include <QTimer>
#include <QWebEnginePage>

namespace {

int primaryScreenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the height counts as 900 and the width below as 1440, the same pair
    // that the frame's execWrapper falls back to.
    return screen ? screen->geometry().height() : 900;
}

int primaryScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1440;
}

// Role that marks the first page's tab (see OnChangeTab).
constexpr int kFirstTabRole = 389;

} // namespace

// The 100 pixels held back leave room around a form of base height 570. On a screen 768 high a
// text scale of 1.5 needs 855, more than 668, so the result is 668 / 570, about 1.17; on one 1080
// high 855 fits into 980 and 1.5 stays.
double CEntryDlg::formScale(double textScale, int screenHeight) {
    double s = textScale;
    if (570.0 * s > screenHeight - 100) {
        s = double(screenHeight - 100) / 570.0;
    }
    return s;
}

// The order matters: the buttons and the tab list take their sizes from m_dScale, and initStyle
// styles the buttons, list and stack, so all of them must exist before it runs.
CEntryDlg::CEntryDlg(QWidget* parent, CStorage* storage, CAppSettings* settings, bool defaultValuesForm)
    : QWidget(parent), m_pStorage(storage), m_pSettings(settings), m_bDefaultValuesForm(defaultValuesForm) {
    m_dScale = formScale(settings ? settings->uiScale : 1.0, primaryScreenHeight());
    m_nBottomHeight = int(40 * m_dScale);

    m_pScrollArea = new ScrollArea(settings, QStringLiteral("CEntryDlg"), this);
    m_pScrollArea->setProperty("scrollArea_", true);
    m_pScrollArea->addStylesheet(m_pScrollArea->getParentClassName() +
                                 " ScrollArea[scrollArea_=true]::corner {  background: " +
                                 ScrollArea::getScrollBackgroundStr(settings) + "; }");
    m_pScrollArea->setNeedEmitkeyPressEventSignal(true);
    // Key presses the scroll area reports go to the form's own handler, so Escape and Ctrl+Return
    // work from there too.
    connect(m_pScrollArea, &ScrollArea::keyPressEventSignal, this, &CEntryDlg::keyPressEvent);

    createButtons();

    m_pPageStack = new QStackedWidget(this);
    m_pScrollArea->setWidget(m_pPageStack);

    createTabList();
    initStyle();
    // The web search page's timer; the page itself places the web view.
    m_pResizeTimer = new QTimer(this);
    m_pResizeTimer->setSingleShot(true);
    connect(m_pResizeTimer, &QTimer::timeout, this, &CEntryDlg::timerResize);
}

CEntryDlg::~CEntryDlg() {
    freeBackup();
    // Script results still under way find the form gone.
    m_bWebShutDown = true;
    delete m_pWebPage;
    m_pWebPage = nullptr;
    releaseWebParts();
    // A page nobody took goes with the form.
    delete m_pKeptWebPage;
    m_pKeptWebPage = nullptr;
}

QPushButton* CEntryDlg::makeButton(const QString& text, int w, int h) {
    auto* button = new QPushButton(text, this);
    // Inside a dialog a push button is an auto-default one unless told otherwise, and Return would
    // click it; here Return has a meaning only together with Ctrl (see keyPressEvent).
    button->setDefault(false);
    button->setAutoDefault(false);
    button->resize(w, h);
    button->setProperty("redesign06062017", true);
    return button;
}

void CEntryDlg::createButtons() {
    const double s = m_dScale;
    m_pApplyButton = makeButton(StaticTranslate::t(QStringLiteral("Apply")), int(80 * s), int(20 * s));
    connect(m_pApplyButton, &QPushButton::clicked, this, &CEntryDlg::OnApply);
    m_pPrevButton = makeButton(IconEngine::text(0xF104), int(30 * s), int(20 * s));
    connect(m_pPrevButton, &QPushButton::clicked, this, &CEntryDlg::moveLeft);
    m_pNextButton = makeButton(IconEngine::text(0xF105), int(30 * s), int(20 * s));
    connect(m_pNextButton, &QPushButton::clicked, this, &CEntryDlg::moveRight);
    m_pOkButton = makeButton(StaticTranslate::t(QStringLiteral("Ok")), int(80 * s), int(20 * s));
    // The lambda picks the overload without arguments; the checked flag of clicked must not arrive
    // as noExit.
    connect(m_pOkButton, &QPushButton::clicked, this, [this] { OnOk(); });
    m_pCancelButton = makeButton(StaticTranslate::t(QStringLiteral("Cancel")), int(80 * s), int(20 * s));
    connect(m_pCancelButton, &QPushButton::clicked, this, &CEntryDlg::OnCancel);
    m_pEditTemplateButton = makeButton(StaticTranslate::t(QStringLiteral("Edit Template")), int(100 * s), int(20 * s));
    connect(m_pEditTemplateButton, &QPushButton::clicked, this, &CEntryDlg::OnEditTemplate);
    for (QPushButton* b : {m_pApplyButton, m_pOkButton, m_pCancelButton, m_pEditTemplateButton}) {
        b->setProperty("theUpperCase2", true);
    }
    m_arrowButtons = {m_pPrevButton, m_pNextButton};
    for (QPushButton* b : m_arrowButtons) {
        b->setProperty("QPushButton_2q3443", true);
    }
    if (m_bDefaultValuesForm) {
        // Parked outside the form instead of hidden, because the frame's restoreMainWidget calls
        // show() on this button each time the window appears.
        m_pEditTemplateButton->move(-999, -999);
    }
}

void CEntryDlg::createTabList() {
    const double s = m_dScale;
    m_pTabList = new AweasomeListWidget(m_pSettings, QStringLiteral("CEntryDlg"), this);
    // The height is provisional; resizeEvent fits the list to the form.
    m_pTabList->resize(int(115 * s), 600);
    m_pTabList->setIconSize(QSize(int(100 * s), int(48 * s)));
    m_pTabList->setMovement(QListView::Static);
    m_pTabList->setFlow(QListView::TopToBottom);
    m_pTabList->setViewMode(QListView::IconMode);
    m_pTabList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTabList->setSpacing(2);
    m_pTabList->setAutoScroll(false);
    connect(m_pTabList, &QListWidget::currentItemChanged, this, &CEntryDlg::OnChangeTab);
}

// Settings without a style leave the widgets with Qt's own look, but the rules appended below
// apply either way.
void CEntryDlg::initStyle() {
    const CAppStyle* style = m_pSettings ? m_pSettings->style.get() : nullptr;
    if (style) {
        style->setWidgetStyle(this, DLG_EDITOR, WT_DIALOG);
        for (QPushButton* b : {m_pApplyButton, m_pOkButton, m_pEditTemplateButton}) {
            style->setWidgetStyle(b, DLG_EDITOR, WT_OK_BUTTON);
        }
        for (QPushButton* b : {m_pCancelButton, m_pPrevButton, m_pNextButton}) {
            style->setWidgetStyle(b, DLG_EDITOR, WT_CANCEL_BUTTON);
        }
        style->setWidgetStyle(m_pTabList, DLG_EDITOR, WT_LIST_VIEW);
    }
    const QString arrowSel = QStringLiteral("CEntryDlgWin CEntryDlg QPushButton[QPushButton_2q3443=true]");
    for (QPushButton* b : m_arrowButtons) {
        b->setStyleSheet(b->styleSheet() + arrowSel + " { padding-top: -1px; } ");
    }
    m_pNextButton->setStyleSheet(m_pNextButton->styleSheet() + arrowSel + " { padding-left: 2px;  }");

    m_pTabList->setProperty("tabsList_", true);
    m_pTabList->setStyleSheet(m_pTabList->styleSheet() +
                              " CEntryDlg QListWidget[tabsList_=true] { border-width: 0; border-left-width: 2px;  } "
                              " QListWidget[tabsList_=true]::item { color: black; } ");
    m_pTabList->addStylesheet(
        "QListWidget[tabsList_=true]::item:hover { background: #E5F3FF} "
        "QListWidget[tabsList_=true]::item:selected:hover { background: #CCE8FF } "
        "QListWidget[tabsList_=true]::item:selected { background: #D9D9D9 ; } ");
    m_pPageStack->setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; } "));

    m_windowTitle = StaticTranslate::t(QStringLiteral("Edit Item"));
    if (QWidget* window = parentWidget()) {
        // Changing the window flags hides a window that is already visible, so this belongs before
        // the frame is shown.
        window->setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
        window->setWindowTitle(m_windowTitle);
    }
    m_dScale = formScale(m_pSettings ? m_pSettings->uiScale : 1.0, primaryScreenHeight());
    m_nBottomHeight = int(40 * m_dScale);
    if (QWidget* window = parentWidget()) {
        window->resize(int(800 * m_dScale), int(570 * m_dScale));
    }
    // A provisional size: resizeEvent leaves the stack alone while m_bFirstPageShown is true, so
    // this one holds until the layout or a tab change sets another.
    m_pPageStack->resize(2048, 2048);
}

// QWidget::show is not virtual, so the frame grows only when this is called through a CEntryDlg
// pointer, as restoreMainWidget does.
void CEntryDlg::show() {
    QWidget::show();
    const double s = formScale(m_pSettings ? m_pSettings->uiScale : 1.0, primaryScreenHeight());
    m_nBottomHeight = int(40 * s);
    if (QWidget* window = parentWidget()) {
        const int minW = int(800 * s);
        const int minH = int(570 * s);
        // Each side is raised on its own and never reduced: at scale 1 a frame of 700 x 900
        // becomes 800 x 900.
        if (window->width() < minW || window->height() < minH) {
            window->resize(qMax(window->width(), minW), qMax(window->height(), minH));
        }
    }
}

// The sizes follow s, while c only selects the icon settings. Null entries in the list are
// skipped.
void CEntryDlg::processCircleButtons(QList<AweasomePushButton*> buttons, double s) {
    const int factor = getScaleFactor();
    double c = s;
    // Rounding to two places lets a computed scale match: 0.768 gives 77 / 100.0, equal to 0.77,
    // and then takes the 1.5 branch with its own values for factor 75.
    if (factor == 75 && qRound(s * 100) / 100.0 == 0.77) {
        c = 1.5;
    }
    for (AweasomePushButton* b : buttons) {
        if (!b) {
            continue;
        }
        b->setEnableNativePaintEvent(false);
        b->resize(int(25 * s), int(25 * s));
        b->setBackgroundColor(QColor(Qt::transparent));
        b->setIconSize(int(50 * s), int(50 * s));
        b->setIconCircleBackground(true, QColor(Qt::transparent), QColor(QStringLiteral("#ECECEC")));
        // The comparison is exact, so a scale lowered by formScale, such as 1.17, lands in the
        // last branch with 0.8. At 1.5 a factor other than 75, 100 or 125 leaves the circle scale
        // as it was.
        if (c == 1.0) {
            b->setIconCircleScale(0.55);
        } else if (c == 1.5) {
            if (factor == 100 || factor == 125) {
                b->setIconCircleScale(0.7);
                b->setPaddingIconLeft(-1);
            } else if (factor == 75) {
                b->setIconCircleScale(0.4);
                b->setPaddingIconLeft(0);
                b->setPaddingIconTop(0);
            }
        } else {
            b->setIconCircleScale(0.8);
            b->setPaddingIconTop(-1);
        }
        // Comes after the branches because it overrides their circle scale on narrow screens; the
        // paddings they set remain.
        if (primaryScreenWidth() <= 1366) {
            b->setIconCircleScale(0.55);
        }
        b->addStyleSheet(QStringLiteral("AweasomePushButton { padding-top: -2px; padding-left: 1px; }"));
        b->addStyleSheet(QStringLiteral("AweasomePushButton { border: none; }"));
        b->setIconAlignVertical(true);
    }
}

void CEntryDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_pSettings && m_pSettings->style) {
        m_pSettings->style->drawMainDlg(painter, this, DLG_EDITOR, true);
    }
    if (m_bMassEdit) {
        QFont font = QApplication::font();
        font.setWeight(87);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(10, height() - 22, StaticTranslate::t(QStringLiteral("USE CTRL/CMD+MOUSE CLICK")));
        painter.drawText(10, height() - 8, StaticTranslate::t(QStringLiteral("TO RESET FIELD CHANGES")));
        // The hint is drawn where these buttons stand. Since restoreMainWidget shows them again
        // with the window, they are hidden at each paint and not just once.
        m_pApplyButton->hide();
        m_pPrevButton->hide();
        m_pNextButton->hide();
    }
}

// The row ends 10 pixels above the lower edge: for H = 570 and scale 1, y0 is 540 and the buttons
// are 20 high.
void CEntryDlg::placeButtons(int W, int H) {
    const double s = m_dScale;
    const int y0 = int(H - 10 - 20 * s);
    m_pApplyButton->move(15, y0);
    m_pPrevButton->move(m_pApplyButton->x() + m_pApplyButton->width() + 10, y0);
    m_pNextButton->move(m_pPrevButton->x() + m_pPrevButton->width() + 10, y0);
    // Cancel and Ok stand on either side of the middle: for W = 800 and scale 1, Cancel covers 310
    // to 390 and Ok starts at 410. In a narrower form they follow the Next button instead, Ok
    // first.
    if (W >= 560) {
        m_pOkButton->move(int(10 * s + W / 2), y0);
        m_pCancelButton->move(int(W / 2 - 90 * s), y0);
    } else {
        m_pOkButton->move(int(m_pNextButton->geometry().right() + 10 * s), y0);
        m_pCancelButton->move(int(m_pOkButton->geometry().right() + 10 * s), y0);
    }
}

// At 800 x 570, scale 1 and without a tab scroll bar, the tab list gets 115 x 530 at x = 675, and
// the scroll area 665 x 530 from x = 10, so the two meet. The list must be sized first, because
// the scroll area's width and height are taken from it.
void CEntryDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int W = width();
    const int H = height();
    const double s = m_dScale;
    qDebug() << "CEntryDlg::resizeEvent  size = " << size();
    placeButtons(W, H);
    const int y0 = int(H - 10 - 20 * s);

    m_pScrollArea->move(10, 0);
    m_viewPageSize = QSize(int(W - 23 - 115 * s), H - 40);
    m_bViewPageSizeValid = true;
    // The first page keeps its content size and scrolls; the other pages are fitted to the visible
    // area, 662 x 530 in the same example.
    if (!m_bFirstPageShown) {
        m_pPageStack->resize(m_viewPageSize);
    }
    const bool tabsScroll = m_pTabList->verticalScrollBar()->maximum() > 0;
    const double tw = (tabsScroll ? 130 : 115) * s;
    m_pTabList->resize(int(tw), H - m_nBottomHeight);
    m_pTabList->move(int(W - 10 - tw), 0);

    if (m_bDefaultValuesForm) {
        m_pEditTemplateButton->move(-999, -999);
    } else {
        // The button is aligned to the frame's right edge, and moves 12 pixels further left when
        // the tab list has a scroll bar.
        const int Wf = parentWidget() ? parentWidget()->width() : W;
        m_pEditTemplateButton->move(Wf - m_pEditTemplateButton->width() - (tabsScroll ? 27 : 15), y0);
    }
    m_pScrollArea->resize(W - m_pTabList->width() - 20, m_pTabList->height());
    placeWebSearchParts();

    m_pResizeTimer->stop();
    // Runs at once and again 100 ms after the last resize; restarting the single-shot timer merges
    // a series of resizes into one late call.
    timerResize();
    m_pResizeTimer->start(100);
    wviewResize(0);
}

// Sizes the web part from the page stack, so the stack must have its size first: 662 x 530 at
// scale 1 gives a view of 640 x 290. Nothing happens while the graphics view is null.
void CEntryDlg::timerResize() {
    if (m_pWebGraphicsView) {
        m_pWebGraphicsView->resize(m_pPageStack->width() - 22,
                                   int(m_pPageStack->height() - (128 * m_dScale + 112)));
    }
    if (m_pWview && m_pWebGraphicsView) {
        // Keeps the scene exactly as large as the web view inside it.
        m_pWebGraphicsView->setSceneRect(0, 0, m_pWview->width(), m_pWview->height());
    }
}

// Row r of the tab list is page r of the stack. A cleared list passes a null current item, which
// leaves the sizes and the scroll bar policy as they are.
void CEntryDlg::OnChangeTab(QListWidgetItem* current, QListWidgetItem*) {
    const int r = m_pTabList->currentRow();
    if (current) {
        // The role number serves as its own marker value; a tab without it yields 0 and counts as
        // one of the other pages.
        if (current->data(kFirstTabRole).toInt() == kFirstTabRole) {
            m_bFirstPageShown = true;
            if (m_bLayoutBuilt) {
                m_pPageStack->resize(m_contentSize);
            }
            m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        } else {
            m_bFirstPageShown = false;
            if (m_bViewPageSizeValid) {
                m_pPageStack->resize(m_viewPageSize);
            }
            m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        const QSize size = this->size();
        // Resizing to the size already held would send no event, so the width goes down by one and
        // back to make resizeEvent lay out the parts for the new tab.
        resize(size.width() - 1, size.height());
        resize(size);
    }
    placeMainImageOnWebPage();
    if (r >= 0 && r < m_pPageStack->count()) {
        m_pPageStack->setCurrentIndex(r);
    }
    update();
}

// The event is not handed to the base class, which would ignore it and let it travel on to the
// frame, where QDialog has its own handling of Return and Escape.
void CEntryDlg::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_bReturnHeld = true;
    }
    if (key == Qt::Key_Control) {
        m_bKeyFlag = true;
    }
    // Return and Ctrl may go down in either order, as each only sets its flag and the pair is
    // tested after both.
    if (m_bReturnHeld && m_bKeyFlag) {
        OnOk(false);
        return;
    }
    if (key == Qt::Key_Escape) {
        if (m_pWebPage) {
            m_pWebPage->triggerAction(QWebEnginePage::Stop);
        }
        closeWindow();
    }
}

void CEntryDlg::keyReleaseEvent(QKeyEvent* event) {
    // Releasing whichever key clears both flags, so Return and Ctrl must be held together to
    // count.
    m_bKeyFlag = false;
    m_bReturnHeld = false;
    QWidget::keyReleaseEvent(event);
}

void CEntryDlg::closeWindow() {
    if (QWidget* window = parentWidget()) {
        window->close();
    }
}

void CEntryDlg::OnApply() {
    OnOk(true);
    // Taken after storing, so a later Cancel returns to the applied values and not to those from
    // the opening.
    backupLineData();
}

void CEntryDlg::OnCancel() {
    // Must come before closing, because windowClosing sets m_pLineData to null.
    restoreLineData();
    closeWindow();
}

void CEntryDlg::OnEditTemplate() {
    m_nResult = 10;
    // Keeps windowClosing from replacing the 10 by -1 for a new item. The close event is handled
    // inside closeWindow, so the flag can be cleared right after.
    m_bClosingByCommand = true;
    closeWindow();
    m_bClosingByCommand = false;
}

void CEntryDlg::OnOkNotExit() {
    // The frame's setDoOnOkNotExit switches this storing without closing on and off.
    if (m_bDoOnOkNotExit) {
        OnOk(true);
    }
}

void CEntryDlg::OnFormulaUpdateInMotion() {}

// Only the pointer is dropped; the record itself is not freed here. For a new item an earlier
// result of 0, from Apply for instance, becomes -1 when the window is then closed by other means.
void CEntryDlg::windowClosing() {
    m_pLineData = nullptr;
    if (m_bNewItem && !m_bClosingByCommand) {
        // A new item that was cancelled or closed is never added.
        m_nResult = -1;
    }
}
