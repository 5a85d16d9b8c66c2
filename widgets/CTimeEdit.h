#pragma once
// The entry form's time editor (base of AweasomeTimeEdit), with the
// mass-edit marking: every change of the time marks it edited unless
// Ctrl/Cmd is held; Ctrl/Cmd + left click resets it.

#include <QTimeEdit>

class CLineEdit;

class CTimeEdit : public QTimeEdit {
    Q_OBJECT
public:
    CTimeEdit(bool* keyFlag, QWidget* parent = nullptr);

    CLineEdit* innerLineEdit() const { return m_pLineEdit; }

signals:
    void focusOut();

public slots:
    void slotDataSet();
    // After the form filled the editor: an edited mark becomes untouched.
    void ready();
    void focusOutEvent(QFocusEvent* event) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool keyHeld() const { return m_pKeyFlag && *m_pKeyFlag; }

    bool* m_pKeyFlag = nullptr;
    CLineEdit* m_pLineEdit = nullptr;
};
