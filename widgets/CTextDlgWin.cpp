/*
 * Puts the text style content into a window fixed at 350 by 300 and centres it over the parent, or
 * on the primary screen when there is no parent. The constructor does all of this; loading and
 * reading the font goes through getContent().
 */
#include "widgets/CTextDlgWin.h"

#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/CTextDlg.h"

#include <QApplication>
#include <QScreen>

CTextDlgWin::CTextDlgWin(CDataFile* df, CAppSettings* settings, QWidget* parent) : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    m_content = new CTextDlg(df, settings, this);
    setWindowTitle(StaticTranslate::t(QStringLiteral("Style")));
    const QSize size(350, 300);
    m_content->resize(size);
    resize(size);
    setFixedSize(size);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    QRect reference;
    if (parent) {
        reference = parent->geometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        reference = screen->geometry();
    }
    // The corner never goes below 0: a parent 200 wide at x 0 gives (200 - 350) / 2 = -75, which
    // becomes 0.
    const int x = qMax(0, reference.x() + (reference.width() - size.width()) / 2);
    const int y = qMax(0, reference.y() + (reference.height() - size.height()) / 2);
    move(x, y);
}

void CTextDlgWin::enableComboboxPopupFix() {
    if (!m_content || !m_content->pSizeCombo()) {
        return;
    }
    m_content->pSizeCombo()->setEnablePopupFix(true);
    m_content->pSizeCombo()->setPopupFixOption(3);
}
