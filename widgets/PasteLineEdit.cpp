/*
 * Offers the clipboard's text on every focus gain, so a text of fitting length replaces typed
 * input again unless auto paste is off or clearKeyboardBuffer() has emptied the clipboard.
 */
#include "widgets/PasteLineEdit.h"

#include <QClipboard>
#include <QGuiApplication>

PasteLineEdit::PasteLineEdit(QWidget* parent) : QLineEdit(parent), clipboard(QGuiApplication::clipboard()) {}

void PasteLineEdit::clearKeyboardBuffer() {
    if (clipboard) {
        clipboard->clear(QClipboard::Clipboard);
    }
}

void PasteLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (!autoPaste || !clipboard) {
        return;
    }
    const QString text = clipboard->text(QClipboard::Clipboard);
    if (text.size() >= 22 && text.size() <= 64) {
        setText(text);
        emit textPastedAutoSignal();
    }
}
