/*
 * Builds style rules for two inputs and paints their step glyphs over what Qt has drawn. Each
 * class pairs a Qt editor with AweasomeComboBoxAbstract: the constructor hands it the bottom icon
 * and keeps the top one, and enter and leave events go first to Qt and then to this second base.
 * The spin box applies its rules while it is built, whereas the time edit only gathers them in
 * defaultStyle for its owner to apply.
 */
#include "widgets/AweasomeSpinBox.h"

namespace {
const QColor kSpinAccent("#4FADD8");
}

AweasomeSpinBox::AweasomeSpinBox(QString parentClassName, CAppSettings* settings, fa::icon top, fa::icon bottom,
                                 QColor iconColor, QWidget* parent)
    : QSpinBox(parent), AweasomeComboBoxAbstract(std::move(parentClassName), settings, bottom, iconColor, nullptr),
      iconTop(top) {
    setAttribute(Qt::WA_MouseTracking);
    // Set before the first sheet goes in, because the selector tests this property and Qt does not
    // re-evaluate a sheet when a property changes later.
    setProperty("AweasomeSpinBox_", true);
    // The parameter of the same name was moved from in the initializer list, so the text must come
    // from the member. With "Panel" the selector reads Panel QSpinBox[AweasomeSpinBox_=true],
    // which matches only a spin box inside a Panel.
    const QString& P = this->parentClassName;
    const QString box = P + " QSpinBox[AweasomeSpinBox_=true]";
    addStyleSheet(box + "::up-button { image: url(''); } " + box + "::down-button { image: url(''); } ");
    addStyleSheet(box + "::up-button:hover { background: #ECECEC  } " + box +
                  "::down-button:hover {  background: #ECECEC } ");
    addStyleSheet(box + " { font-size: 12px; border: none; border-radius: 0px; border-bottom: 1px solid " +
                  themeRgb("6086C5") + "; } ");
    paddingIconLeft = 1;
}

AweasomeSpinBox::AweasomeSpinBox(QString parentClassName, CAppSettings* settings, fa::icon top, fa::icon bottom,
                                 QWidget* parent)
    : AweasomeSpinBox(std::move(parentClassName), settings, top, bottom, kSpinAccent, parent) {}

AweasomeSpinBox::AweasomeSpinBox(QString parentClassName, CAppSettings* settings, QWidget* parent)
    : AweasomeSpinBox(std::move(parentClassName), settings, fa::angleup, fa::angledown, kSpinAccent, parent) {}

void AweasomeSpinBox::addStyleSheet(QString text) {
    ownRules.addText(this, text);
}

void AweasomeSpinBox::paintWrapper() {
    paintStepGlyphs(this, iconTop);
}

void AweasomeSpinBox::paintEvent(QPaintEvent* event) {
    // Qt paints first; in the other order its frame and background would cover the glyphs.
    QAbstractSpinBox::paintEvent(event);
    paintWrapper();
}

void AweasomeSpinBox::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    // The second base is not part of Qt's event dispatch and takes no event here, so it has to be
    // called by hand.
    AweasomeComboBoxAbstract::enterEvent();
}

void AweasomeSpinBox::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    AweasomeComboBoxAbstract::leaveEvent();
}

AweasomeTimeEdit::AweasomeTimeEdit(QString parentClassName, bool* modifierFlag, CAppSettings* settings, fa::icon top,
                                   fa::icon bottom, QColor iconColor, QWidget* parent)
    : CTimeEdit(modifierFlag, parent),
      AweasomeComboBoxAbstract(std::move(parentClassName), settings, bottom, iconColor, nullptr), iconTop(top) {
    setAttribute(Qt::WA_MouseTracking);
    setProperty("AweasomeTimeEdit_", true);
    const QString& P = this->parentClassName;
    const QString box = P + " QTimeEdit[AweasomeTimeEdit_=true]";
    defaultStyle = box + " { background: white; border: none; border-bottom: 1px solid #6086C5; border-radius: 0px; }";
    defaultStyle += box + "::up-button { image: url(''); } " + box + "::down-button { image: url(''); } ";
    defaultStyle += box + "::up-button:hover { background: #ECECEC  } " + box +
                    "::down-button:hover {  background: #ECECEC } ";
    // Same selector as the first rule, so this later border-bottom replaces the fixed #6086C5 with
    // the theme's shade, while the white background from the first rule stays.
    defaultStyle += box + " { border: none; border-radius: 0px; border-bottom: 1px solid " + themeRgb("6086C5") +
                    "; } ";
    paddingIconLeft = 1;
}

AweasomeTimeEdit::AweasomeTimeEdit(QString parentClassName, bool* modifierFlag, CAppSettings* settings, fa::icon top,
                                   fa::icon bottom, QWidget* parent)
    : AweasomeTimeEdit(std::move(parentClassName), modifierFlag, settings, top, bottom, kSpinAccent, parent) {}

AweasomeTimeEdit::AweasomeTimeEdit(QString parentClassName, bool* modifierFlag, CAppSettings* settings,
                                   QWidget* parent)
    : AweasomeTimeEdit(std::move(parentClassName), modifierFlag, settings, fa::angleup, fa::angledown, kSpinAccent,
                       parent) {}

void AweasomeTimeEdit::addStyleSheet(QString text) {
    ownRules.addText(this, text);
}

void AweasomeTimeEdit::paintWrapper() {
    paintStepGlyphs(this, iconTop);
}

void AweasomeTimeEdit::paintEvent(QPaintEvent* event) {
    // Names QDateTimeEdit directly, so the call goes past CTimeEdit to Qt's own painting.
    QDateTimeEdit::paintEvent(event);
    paintWrapper();
}

void AweasomeTimeEdit::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    AweasomeComboBoxAbstract::enterEvent();
}

void AweasomeTimeEdit::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    AweasomeComboBoxAbstract::leaveEvent();
}
