#pragma once
// The entry form's line edit (Number, Integer and String fields, and the
// input line inside other editors), with the mass-edit marking: typing (or
// Delete/Backspace) marks its owner edited, a Ctrl/Cmd + left click takes
// the field back out of the mass edit.

#include <QLineEdit>

class CLineEdit : public QLineEdit {
    Q_OBJECT
public:
    // keyFlag: the form's Ctrl/Cmd-held flag (may be null: never set).
    // owner: the widget whose mark the line edit reads and writes (null:
    // the line edit itself).
    CLineEdit(QWidget* parent, bool* keyFlag, QWidget* owner = nullptr);

    QWidget* massEditOwner() const { return m_pMassEditOwner; }

signals:
    // After the line edit marked or reset its owner.
    void signalMouseClickEv();
    // On every mouse press.
    void signalPopup();
    void focusOut();

public slots:
    // Connected to textEdited by whoever creates the line edit.
    void slotEditText();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool keyHeld() const { return m_pKeyFlag && *m_pKeyFlag; }

    bool* m_pKeyFlag = nullptr;
    QWidget* m_pMassEditOwner = nullptr;
};
