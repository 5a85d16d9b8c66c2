/*
 * Shows a computed value read-only and lets the user edit the formula behind it in a modal
 * builder. A click on the button first updates the mass-edit mark, which may end the action there;
 * otherwise the builder runs on the current formula, and accepted text is stored before
 * formulaUpdated is emitted. The mark lives in the widget's isMassEdit property and is copied to
 * the value line when painting.
 */
#include "entry/CFormulaWidget.h"

#include "entry/CFormulaDlg.h"
#include "entry/CFormulaDlgWin.h"
#include "entry/EditorStyle.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomePlainTextEdit.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CLineEdit.h"
#include "widgets/CircleButtons.h"
#include "widgets/MassEdit.h"
#include "widgets/ScreenScale.h"

#include <QVariant>

// A null keyFlag is replaced by the address of the widget's own flag, so the slots dereference the
// pointer without a test.
CFormulaWidget::CFormulaWidget(bool* keyFlag, CDataFile* dataFile, CAppSettings* settings, QWidget* parent,
                               int fieldIndex)
    : QWidget(parent), m_pSettings(settings), m_pDataFile(dataFile), m_nFieldIndex(fieldIndex),
      m_pKeyFlag(keyFlag ? keyFlag : &m_ownKeyFlag) {
    initEditButton();
    m_pValueEdit = new CLineEdit(this, m_pKeyFlag, this);
    connect(m_pValueEdit, &QLineEdit::textEdited, m_pValueEdit, &CLineEdit::slotEditText);
    m_pValueEdit->setReadOnly(true);
    EditorStyle::apply(m_pSettings, m_pValueEdit, DLG_TOOL, WT_EDIT);
}

void CFormulaWidget::initEditButton() {
    if (m_pEditButton) {
        return;
    }
    m_pEditButton = new AweasomePushButton(this, fa::cog, QColor(QStringLiteral("gray")), 0.5, false, true);
    m_pEditButton->setToolTip(StaticTranslate::t(QStringLiteral("Edit Formula")));
    m_pEditButton->setProperty("CFormulaWidgetBtn_", true);
    connect(m_pEditButton, &QToolButton::clicked, this, &CFormulaWidget::OnEditFormula);

    const double s = m_pSettings ? m_pSettings->uiScale : 1.0;
    const int p = getScaleFactor();
    const double e = circleLayoutScale(s, p);
    const int size = int(25 * s);
    m_pEditButton->resize(size, size);
    m_pEditButton->setIconSize(int(50 * s), int(50 * s));
    m_pEditButton->setIconCircleBackground(true, QColor(QStringLiteral("white")), QColor(QStringLiteral("#ECECEC")));
    // A value of 1.0 takes the first branch, any other value except 1.5 the second. At 1.5 the
    // choice falls to p, and a p other than 75, 100 or 125 keeps the button's own icon settings.
    if (e == 1.0) {
        m_pEditButton->setIconCircleScale(0.55);
    } else if (e != 1.5) {
        m_pEditButton->setIconCircleScale(0.8);
        m_pEditButton->setPaddingIconTop(0);
    } else if (p == 100 || p == 125) {
        m_pEditButton->setIconCircleScale(0.7);
        m_pEditButton->setPaddingIconLeft(0);
    } else if (p == 75) {
        m_pEditButton->setIconCircleScale(0.4);
        m_pEditButton->setPaddingIconLeft(0);
        m_pEditButton->setPaddingIconTop(0);
    }
    m_pEditButton->addStyleSheet(QStringLiteral(
        "CFormulaWidget AweasomePushButton[CFormulaWidgetBtn_=true] { padding-top: -2px; padding-left: 1px; }"));
    m_pEditButton->addStyleSheet(
        QStringLiteral("CFormulaWidget AweasomePushButton[CFormulaWidgetBtn_=true]  { border: none; }"));
    m_pEditButton->setIconAlignVertical(true);
}

void CFormulaWidget::slotEditedEvent() {
    if (MassEdit::inMassEdit(this)) {
        MassEdit::mark(this, *m_pKeyFlag ? QStringLiteral("true") : QStringLiteral("true|edited"));
    }
}

void CFormulaWidget::OnEditFormula() {
    slotEditedEvent();
    // A Ctrl/Cmd click in a mass edit only takes the field back out of it.
    if (property("isMassEdit").toString() == QLatin1String("true")) {
        return;
    }
    *m_pKeyFlag = false;
    // Climbs up to four parents to find the window's owner; a shorter chain ends in null.
    QWidget* owner = this;
    for (int i = 0; i < 4 && owner; ++i) {
        owner = owner->parentWidget();
    }
    auto* window = new CFormulaDlgWin(m_pDataFile, m_pSettings, m_nFieldIndex, owner);
    CFormulaDlg* content = window->m_pFormulaDlg;
    if (m_formula.isEmpty()) {
        content->OnDefaultBut();
    } else {
        content->m_pFormulaEdit->setPlainText(m_formula);
    }
    window->exec();
    // Closing without "Ok" leaves m_formula as it was. The text must be read before the window is
    // deleted, because the builder is its child.
    if (content->m_nResult == 1) {
        m_formula = content->m_pFormulaEdit->toPlainText().trimmed();
        emit formulaUpdated();
    }
    delete window;
}

void CFormulaWidget::paintEvent(QPaintEvent*) {
    const QVariant own = property("isMassEdit");
    // Setting the sheet again makes the style re-evaluate rules that depend on the property. The
    // comparison keeps this from happening at every paint.
    if (m_pValueEdit->property("isMassEdit").toString() != own.toString()) {
        m_pValueEdit->setProperty("isMassEdit", own);
        m_pValueEdit->setStyleSheet(m_pValueEdit->styleSheet());
    }
}

void CFormulaWidget::resizeEvent(QResizeEvent* event) {
    const int w = width();
    const int h = height();
    // The button is a square as high as the widget: at 200 x 25 the line gets 175 pixels and the
    // button starts at x = 175.
    m_pValueEdit->setGeometry(0, 0, w - h, h);
    m_pEditButton->move(w - h, 0);
    m_pEditButton->resize(h, h);
    QWidget::resizeEvent(event);
}
