#pragma once
// A line edit that fills itself from the clipboard when it gets the focus:
// the code the user copies from the browser in the cloud authorisation.

#include <QLineEdit>

class QClipboard;

class PasteLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PasteLineEdit(QWidget* parent = nullptr);

    bool getAutoPaste() const { return autoPaste; }
    void setAutoPaste(bool on) { autoPaste = on; }
    // Clears the system clipboard.
    void clearKeyboardBuffer();

signals:
    // The line edit has just taken the clipboard's text.
    void textPastedAutoSignal();

protected:
    // With auto paste on, a clipboard text of 22 to 64 characters replaces
    // the line edit's text.
    void focusInEvent(QFocusEvent* event) override;

private:
    QClipboard* clipboard = nullptr; // the application's
    bool autoPaste = true;
};
