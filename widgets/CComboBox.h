#pragma once
// The entry form's list editor (Category and Fixed Category fields, the
// string-list editor's input line), with the mass-edit marking: choosing an
// entry or typing marks its owner edited (moving over the open list does not);
// Ctrl/Cmd + left click resets it. Built read-only; owners that let the
// user type make the line edit editable.

#include "widgets/AweasomeComboBox.h"

class CLineEdit;

class CComboBox : public AweasomeComboBox {
    Q_OBJECT
public:
    // massEditOwner: the widget whose mark a change sets (null: the combo).
    CComboBox(bool popupFlag, QString parentClassName, CAppSettings* settings, bool* keyFlag,
              QWidget* parent = nullptr, QWidget* massEditOwner = nullptr);

    CLineEdit* innerLineEdit() const { return m_pLineEdit; }

signals:
    void focusOut();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool keyHeld() const { return m_pKeyFlag && *m_pKeyFlag; }

    CLineEdit* m_pLineEdit = nullptr;
    bool* m_pKeyFlag = nullptr;
    QWidget* m_pMassEditOwner = nullptr;
};
