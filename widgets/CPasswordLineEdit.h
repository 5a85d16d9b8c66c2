#pragma once
// The password field of the change-password prompt: it lets only English
// letters and digits in and warns about anything else. Pastes (Command+V,
// Control on this platform) are checked the same way; drops and the context
// menu are off, so no other way brings text in.

#include <QLineEdit>
#include <QPointer>

class CAppSettings;
class QMessageBox;

class CPasswordLineEdit : public QLineEdit {
    Q_OBJECT
public:
    CPasswordLineEdit(CAppSettings* settings, QWidget* parent = nullptr);

    // True for the codes of the ASCII digits and letters of both cases.
    static bool isLetterOrNumber(int code);
    // True when every character of the text is an ASCII letter or digit (an
    // empty text included).
    static bool isAllowedText(const QString& text);

    bool getCommandHeld() const { return commandHeld; }
    // The warning last shown, while it is open (for tests and callers that
    // close it); null otherwise.
    QMessageBox* warning() const { return m_warning; }

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void showWarning();

    CAppSettings* settings = nullptr;
    bool commandHeld = false;
    QPointer<QMessageBox> m_warning;
};
