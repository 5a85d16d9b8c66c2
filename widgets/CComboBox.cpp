#include "widgets/CComboBox.h"

#include "widgets/CLineEdit.h"
#include "widgets/MassEdit.h"

#include <QMouseEvent>

CComboBox::CComboBox(bool popupFlag, QString parentClassName, CAppSettings* settings, bool* keyFlag,
                     QWidget* parent, QWidget* massEditOwner)
    : AweasomeComboBox(popupFlag, std::move(parentClassName), settings, parent), m_pKeyFlag(keyFlag),
      m_pMassEditOwner(massEditOwner ? massEditOwner : this) {
    // A combo box only takes a line edit while editable; the line edit
    // itself stays read-only until an owner lets the user type.
    setEditable(true);
    m_pLineEdit = new CLineEdit(this, keyFlag, m_pMassEditOwner);
    connect(m_pLineEdit, &QLineEdit::textEdited, m_pLineEdit, &CLineEdit::slotEditText);
    m_pLineEdit->setReadOnly(true);
    setLineEdit(m_pLineEdit);
    // A choice from the list is an edit as well; moving the pointer over
    // the open list (highlighted) changes nothing.
    connect(this, QOverload<int>::of(&QComboBox::activated), m_pLineEdit, &CLineEdit::slotEditText);
}

void CComboBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && MassEdit::inMassEdit(m_pMassEditOwner) && keyHeld()) {
        MassEdit::markUntouched(m_pMassEditOwner);
    }
    AweasomeComboBox::mousePressEvent(event);
}

void CComboBox::focusOutEvent(QFocusEvent* event) {
    emit focusOut();
    AweasomeComboBox::focusOutEvent(event);
}
