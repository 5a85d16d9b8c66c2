#include "widgets/CTimeEdit.h"

#include "widgets/CLineEdit.h"
#include "widgets/MassEdit.h"

#include <QMouseEvent>

CTimeEdit::CTimeEdit(bool* keyFlag, QWidget* parent) : QTimeEdit(parent), m_pKeyFlag(keyFlag) {
    m_pLineEdit = new CLineEdit(this, keyFlag, this);
    connect(m_pLineEdit, &QLineEdit::textEdited, m_pLineEdit, &CLineEdit::slotEditText);
    setLineEdit(m_pLineEdit);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &CTimeEdit::slotDataSet);
}

void CTimeEdit::slotDataSet() {
    // The mark is not looked at first: in a single-record form the value
    // left here is never consulted, and the form's second pass resets what
    // its own filling caused.
    if (!keyHeld()) {
        MassEdit::markEdited(this);
    }
}

void CTimeEdit::ready() {
    if (MassEdit::inMassEdit(this)) {
        MassEdit::markUntouched(this);
    }
}

void CTimeEdit::mousePressEvent(QMouseEvent* event) {
    if (MassEdit::inMassEdit(this) && event->button() == Qt::LeftButton && keyHeld()) {
        MassEdit::markUntouched(this);
    }
    QDateTimeEdit::mousePressEvent(event);
}

void CTimeEdit::focusOutEvent(QFocusEvent* event) {
    emit focusOut();
    QAbstractSpinBox::focusOutEvent(event);
}
