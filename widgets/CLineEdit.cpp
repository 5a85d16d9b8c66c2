/*
 * Keeps the mass-edit mark of the owner widget in step with what the user does in the line. Typing
 * arrives through slotEditText, while presses and erase keys are caught in the event handlers,
 * which then pass the event on to QLineEdit.
 */
#include "widgets/CLineEdit.h"

#include "widgets/MassEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

CLineEdit::CLineEdit(QWidget* parent, bool* keyFlag, QWidget* owner)
    : QLineEdit(parent), m_pKeyFlag(keyFlag), m_pMassEditOwner(owner ? owner : this) {}

void CLineEdit::slotEditText() {
    if (MassEdit::inMassEdit(m_pMassEditOwner)) {
        MassEdit::markEdited(m_pMassEditOwner);
        emit signalMouseClickEv();
    }
}

void CLineEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && MassEdit::inMassEdit(m_pMassEditOwner) && keyHeld()) {
        MassEdit::markUntouched(m_pMassEditOwner);
        emit signalMouseClickEv();
    }
    emit signalPopup();
    QLineEdit::mousePressEvent(event);
}

void CLineEdit::keyPressEvent(QKeyEvent* event) {
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    // In an empty field these keys change no text, so textEdited stays silent and the key itself
    // must set the mark.
    if (!isReadOnly() && erase && !keyHeld() && MassEdit::inMassEdit(m_pMassEditOwner)) {
        MassEdit::markEdited(m_pMassEditOwner);
        emit signalMouseClickEv();
    }
    QLineEdit::keyPressEvent(event);
}

void CLineEdit::focusOutEvent(QFocusEvent* event) {
    emit focusOut();
    QLineEdit::focusOutEvent(event);
}
