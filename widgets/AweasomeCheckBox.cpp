/*
 * Flips the check state in the press handler and reports the new state through clicked(), unless
 * that signal is switched off.
 */
#include "widgets/AweasomeCheckBox.h"

AweasomeCheckBox::AweasomeCheckBox(QWidget* parent) : QCheckBox(parent) {
    init();
}

AweasomeCheckBox::AweasomeCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    init();
}

void AweasomeCheckBox::init() {
    setProperty("AweasomeCheckBox_", true);
    addStyleSheet(QStringLiteral("AweasomeCheckBox[AweasomeCheckBox_=true]:hover { background: #ECECEC }"));
}

void AweasomeCheckBox::addStyleSheet(QString text) {
    rules.addText(this, text);
}

void AweasomeCheckBox::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled()) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // Disabled for the flip, so no signal of the button itself goes out.
    setEnabled(false);
    // The base press handler is bypassed, so the button is not marked as down and the release does
    // not flip it again.
    setChecked(!isChecked());
    setEnabled(true);
    if (needEmitClicked) {
        emit clicked(isChecked());
    }
}
