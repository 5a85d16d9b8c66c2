/*
 * Filters input key by key before QLineEdit sees it. keyPressEvent passes on letters, digits and a
 * fixed set of editing keys; what is left ends in showWarning and is dropped. commandHeld, set and
 * cleared by the press and release of Control, tells a paste from a typed V, and a paste is judged
 * by the whole clipboard text.
 */
#include "widgets/CPasswordLineEdit.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

CPasswordLineEdit::CPasswordLineEdit(CAppSettings* settings_, QWidget* parent)
    : QLineEdit(parent), settings(settings_) {
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool CPasswordLineEdit::isLetterOrNumber(int code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

bool CPasswordLineEdit::isAllowedText(const QString& text) {
    for (const QChar c : text) {
        // One bad character rejects the whole text: "ab1" passes, "ab 1" fails at the space.
        if (c.unicode() > 255 || !isLetterOrNumber(c.unicode())) {
            return false;
        }
    }
    return true;
}

void CPasswordLineEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_V) {
        // Checked before the base class runs, as that call does the pasting. A refused paste
        // leaves the field untouched; nothing is pasted in part.
        if (commandHeld && !isAllowedText(QApplication::clipboard()->text())) {
            showWarning();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Control) {
        commandHeld = true;
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A letter key may still carry a non-ASCII character (an accented letter
    // typed with a dead key or a layout): the text decides.
    const bool letterOrDigit = isLetterOrNumber(key) && (event->text().isEmpty() || isAllowedText(event->text()));
    // Editing and cursor keys (Home and End too) never judge the field.
    switch (key) {
    case Qt::Key_AltGr:
    case Qt::Key_Backspace:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (letterOrDigit) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    showWarning();
}

void CPasswordLineEdit::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control) {
        commandHeld = false;
    }
    QWidget::keyReleaseEvent(event);
}

void CPasswordLineEdit::showWarning() {
    // Keeps to one warning at a time. The box deletes itself on close, which turns the QPointer
    // null, so the next bad key builds a new one.
    if (m_warning) {
        m_warning->raise();
        return;
    }
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setStyleSheet(QStringLiteral("font-size: 12px; color:"));
    box->setText(QStringLiteral("Incorrect password\nUse English letters and Digits"));
    box->setIcon(QMessageBox::Warning);
    box->setModal(true);
    QPushButton* ok = box->addButton(QStringLiteral("    OK     "), QMessageBox::AcceptRole);
    if (settings && settings->style) {
        settings->style->setWidgetStyle(ok, DLG_TOOL, WT_OK_BUTTON);
    }
    m_warning = box;
    // show() returns at once, so the key handler finishes while the modal box is still open.
    box->show();
}
