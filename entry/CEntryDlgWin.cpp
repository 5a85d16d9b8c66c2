/*
 * Hosts the entry form in a modal dialog, keeps both at the same size and fits the window to the
 * screen before it runs. The frame's resizeEvent passes its size to the form and remembers it for
 * showEvent, which resets the result, forces a layout and brings back the form and its buttons.
 * closeEvent makes the form let go of its record before the dialog ends. The outcome of a run is
 * read from the form's m_nResult.
 */
#include "entry/CEntryDlgWin.h"

#include "entry/CEntryDlg.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/IconEngine.h"
#include "widgets/ScrollArea.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>

CEntryDlgWin::CEntryDlgWin(QWidget* parent, CStorage* storage, CAppSettings* settings, bool defaultValuesForm)
    : DialogFrameWindow(parent), m_bDefaultValuesForm(defaultValuesForm), m_pSettings(settings) {
    setProperty("CEntryDlgWin_", true);
    m_pEntryDlg = new CEntryDlg(this, storage, settings, defaultValuesForm);
    setMinimumSize(600, 470);
    m_pEntryDlg->setMinimumSize(600, 470);
    // Appended to the sheet the form's constructor has already put together, so those rules stay
    // in force.
    m_pEntryDlg->setStyleSheet(m_pEntryDlg->styleSheet() + QStringLiteral(" CEntryDlg { background-color: white; } "));
}

CEntryDlgWin::~CEntryDlgWin() {
    // Deleted explicitly because the form may have another parent at this moment (see
    // restoreMainWidget); if it is still a child, deleting it also removes it from the frame.
    delete m_pEntryDlg;
    m_pEntryDlg = nullptr;
}

void CEntryDlgWin::resize(int w, int h) {
    QDialog::resize(w, h);
    qDebug() << "CEntryDlgWin::resize(int w, int h)  " << QSize(w, h);
}

void CEntryDlgWin::setDoOnOkNotExit(bool on) {
    if (m_pEntryDlg) {
        m_pEntryDlg->m_bDoOnOkNotExit = on;
    }
}

void CEntryDlgWin::showEvent(QShowEvent* event) {
    if (m_pEntryDlg) {
        m_pEntryDlg->resize(m_storedSize);
        m_pEntryDlg->m_nResult = -1;
        // Sent by hand with equal old and new sizes, since an unchanged size would bring no event
        // and the form's parts would not be laid out.
        QResizeEvent resize(m_pEntryDlg->size(), m_pEntryDlg->size());
        QCoreApplication::sendEvent(m_pEntryDlg, &resize);
    }
    QDialog::showEvent(event);
    restoreMainWidget();
}

void CEntryDlgWin::closeEvent(QCloseEvent* event) {
    if (m_pEntryDlg) {
        // The record is let go first, so the focus-out of the current editor
        // (moved to the frame next) stores nothing.
        m_pEntryDlg->windowClosing();
    }
    setFocus(Qt::OtherFocusReason);
    // For a visible dialog the base class calls reject(), which ends the exec() in execWrapper.
    QDialog::closeEvent(event);
}

void CEntryDlgWin::resizeEvent(QResizeEvent* event) {
    m_storedSize = event->size();
    if (m_pEntryDlg) {
        m_pEntryDlg->resize(m_storedSize);
    }
    QDialog::resizeEvent(event);
}

void CEntryDlgWin::restoreMainWidget() {
    CEntryDlg* c = m_pEntryDlg;
    if (!c) {
        return;
    }
    if (c->parentWidget() != this) {
        // setParent hides the form, which is why show() follows below.
        c->setParent(this);
        c->move(0, 0);
    }
    // Shows the whole row; the form's paintEvent hides three of them again in a mass edit.
    for (QPushButton* b : {c->m_pOkButton, c->m_pCancelButton, c->m_pApplyButton, c->m_pPrevButton,
                           c->m_pNextButton, c->m_pEditTemplateButton}) {
        b->show();
    }
    c->show();
    // The form's show() may have enlarged the frame, whose resizeEvent passes the size on, so the
    // form's size is read only afterwards.
    resize(c->width(), c->height());
}

// Reverses the sums of CEntryDlg::resizeEvent, each side on its own: a page 900 wide beside a list
// of 115 needs 1035, which leaves the scroll area 900. Call it once the stack has its content
// size, as initStyle leaves it at 2048 x 2048.
void CEntryDlgWin::updateSizeToNotSeeScroll() {
    CEntryDlg* c = m_pEntryDlg;
    if (!c || !c->m_pScrollArea || !c->m_pTabList) {
        return;
    }
    const QSize area = c->m_pScrollArea->size();
    const QSize page = c->m_pPageStack->size();
    const int w = area.width() < page.width() ? page.width() + c->m_pTabList->width() + 20 : width();
    const int h = area.height() < page.height() ? page.height() + 40 : height();
    resize(w, h);
}

int CEntryDlgWin::execWrapper() {
    if (!m_bWasMaximized) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect sg = screen ? screen->geometry() : QRect(0, 0, 1440, 900);
        const int Sw = sg.width();
        const int Sh = sg.height();
        const auto centre = [this, Sw, Sh] { move((Sw - width()) / 2, (Sh - height()) / 2); };
        // On a screen 1080 high a window of 1000 exceeds 980 and is cut to 880, then centred at y
        // = 100. One of 570 at y = 200 ends at 770, below 648, and is only centred, at y = 255.
        if (height() > Sh - 100) {
            resize(width(), Sh - 200);
            centre();
        } else if (y() + height() > 0.6 * Sh) {
            centre();
        }
        // Tested after centring, which may have changed x. A window reaching the right edge gets
        // the full screen width from x = 0.
        if (x() + width() >= Sw) {
            move(0, y());
            resize(Sw, height());
        }
    }
    if (m_pEntryDlg) {
        for (QPushButton* b : m_pEntryDlg->m_arrowButtons) {
            // The arrows are characters from IconEngine::text, so they need its font; the sheet
            // names it too, because a style sheet font takes precedence over setFont.
            b->setFont(IconEngine::getFont(false));
            b->setStyleSheet(b->styleSheet() + "QPushButton[QPushButton_2q3443=true] { font-size: 15pt; font-family: '" +
                             IconEngine::getFontName() + "' }");
        }
    }
    return exec();
}
