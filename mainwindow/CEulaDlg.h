#pragma once
// The end-user licence agreement. Start-up runs it when the settings file is
// still missing after the main window was built; refusing ends the program.

#include <QDialog>

class CAppSettings;
class QPlainTextEdit;
class QPushButton;

class CEulaDlg : public QDialog {
    Q_OBJECT
public:
    // settings: not owned.
    CEulaDlg(CAppSettings* settings, QWidget* parent = nullptr);

    // The agreement text shown by the dialog.
    static QString agreementText();

    // -1 after construction and after a refusal, 0 once the user accepted.
    int eulaResult = -1;

    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* rejectButton() const { return m_reject; }
    QPlainTextEdit* textView() const { return m_text; }

public slots:
    void OnOk();
    void OnCancel();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();

    CAppSettings* settings = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_reject = nullptr;
    QPlainTextEdit* m_text = nullptr;
};
