// The rule blocks of the base theme "Silver" and how its eighteen sheets are
// put together from them. Every other theme recolours these texts.
//
// Three comments mark where callers insert declarations at run time:
// "/*STYLE_MOD*/" (a field's font and colour), "/*FONT_SCALE_12PX*/" and
// "/*TREE_ITEM_HEIGHT_22PX*/" (the interface scale). The prompts also
// replace the literal "font-size: 12px;", so its spelling matters.
#include "settings/CAppStyle.h"

namespace {

// Joins the folder, which must already end in a separator, and the file name into an unquoted CSS
// url(...) term. The name passes through QLatin1String, so it has to be plain Latin-1 text;
// spaces, as in the "- Copy.png" names, are kept as they are.
QString url(const QString& img, const char* file) {
    return QStringLiteral("url(") + img + QLatin1String(file) + QStringLiteral(")");
}

// Both rules hang on dynamic properties of the button. Qt does not re-evaluate such selectors by
// itself when a property changes, so the property must be set before the sheet is applied or the
// widget polished again. A button with both properties is capitalized, because the second rule is
// equally specific and later.
const QString& upperCaseRules() {
    // Blocks that do not depend on the resources folder are built once, on the first call, and
    // handed out by reference. The blocks that take img name image files in that folder and are
    // therefore assembled anew on each call.
    static const QString text = QStringLiteral("QPushButton[theUpperCase2=true] { text-transform: uppercase; }  "
                                               "QPushButton[capitalizeBtnText=true] { text-transform: capitalize; }");
    return text;
}

// Colours here are written with six digits because genStyle() consumes six characters after each
// "#". The short form "#AAA; }" would lose its semicolon, space and closing brace and come out as
// "#000000", breaking the rules that follow.
const QString& redesignButtonRule() {
    static const QString text =
        QStringLiteral(" QPushButton[redesign06062017=true] { border: 0px solid #AAAAAA; border-radius: 2px;  }  ");
    return text;
}

// The property test makes this selector more specific than a bare QWidget rule, so the square
// corners win wherever the block stands in a sheet. In generalSheet it has to beat the 4px radius
// that generalHeadRules() gives to QWidget.
const QString& managerRule() {
    static const QString text = QStringLiteral(
        "CCategoryManager[CCategoryManager_=true], CImageManager[CImageManager_=true] { border-radius: 0px; }");
    return text;
}

// The first selector reaches the item view at any depth inside the combo box, while "QComboBox >
// QWidget" takes just its direct children. The frame therefore goes on the child that surrounds
// the view, and the view itself stays frameless, which avoids a double line.
const QString& comboPopupRules() {
    static const QString text =
        QStringLiteral("QComboBox QAbstractItemView {  border-radius: 0px; border-width: 0px; padding-right: 0px; }  "
                       "QComboBox > QWidget { background: white; border: 1px solid #77b4de; }");
    return text;
}

// The text colour is left open, so it comes from the surroundings. Keep the exact spelling
// "font-size: 12px;", semicolon included, since the prompts search for that literal.
const QString& labelHeadRule() {
    static const QString text = QStringLiteral("QWidget { background: transparent; border: none; font-size: 12px; }");
    return text;
}

// The marker stands last inside the braces on purpose: within one rule a later declaration wins,
// so an inserted font size replaces the 12px before it. Outside the braces the inserted
// declarations would not form a valid rule.
const QString& checkListHeadRule() {
    static const QString text =
        QStringLiteral("QWidget { background: transparent; border: none; font-size: 12px; /*STYLE_MOD*/ }");
    return text;
}

// The named colour white contains no "#" and so survives recolouring, while the two greys of the
// gradient follow the theme. Declarations put in at the marker come after white and bold and can
// override both.
const QString& panelTitleRule() {
    static const QString text =
        QStringLiteral("QLabel {color: white; font-weight:bold; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop: 0 #c5c5c5, stop: 1.0 #b0b2b2); border: 0px;border-bottom-right-radius: 5px;  "
                       "border-bottom-left-radius: 5px; /*STYLE_MOD*/}");
    return text;
}

// Text is the named colour black, which genStyle() does not touch. The hover, pressed and disabled
// looks come from flatButtonStateRules(), which has to agree with this block on selectors for both
// button classes.
const QString& flatButtonHeadRule() {
    static const QString text =
        QStringLiteral("QPushButton,QToolButton { color: black; font-size: 12px; background: transparent; "
                       "border: 0px solid #aaaaaa; border-radius: 2px; }  ");
    return text;
}

// The green text is kept under "Silver" alone. In a recoloured theme #c0f731 gives just its
// lightness, (192 + 247 + 49) / 3, about 163, and takes the theme's hue.
const QString& okButtonHeadRule() {
    static const QString text =
        QStringLiteral("QPushButton { background: #808080; border: none; text-align: center; padding: 0px 0px 0px 0px; "
                       "font-size: 12px; margin: 0px 0px 0px 0px; color: #c0f731; border-radius: 2px; }  ");
    return text;
}

// Differs from the OK button in the text colour. In recoloured themes #fbc270 has a mean of (251 +
// 194 + 112) / 3, about 186, against about 163 for OK, so the two captions then share a hue and
// differ in lightness alone.
const QString& cancelButtonHeadRule() {
    static const QString text =
        QStringLiteral("QPushButton { background: #808080; border: none; color: #fbc270; text-align: center; "
                       "padding: 0px 0px 0px 0px; font-size: 12px; margin: 0px 0px 0px 0px; border-radius: 2px; }  ");
    return text;
}

// Shared by the OK and Cancel sheets. The text colour is not mentioned, so each button keeps its
// own accent from its head rule. Pressed must follow hover: a button held down under the pointer
// matches both, and of equally specific rules the later one wins.
const QString& accentHoverRules() {
    static const QString text = QStringLiteral("\t\t\t   QPushButton:hover { background: #aaaaaa; }"
                                               "\t\t\t   QPushButton:pressed { background: #777777; }");
    return text;
}

const QString& plainButtonHeadRule() {
    static const QString text = QStringLiteral(
        "QPushButton, QToolButton { background: transparent; border: none; color: black; border-radius: 2px; } ");
    return text;
}

// This sheet gets no hover or pressed block of its own in buildBaseSheets(). The yellow, with a
// mean of (240 + 216 + 128) / 3, about 195, turns into a light shade of the theme's hue once
// recoloured.
const QString& yellowButtonHeadRule() {
    static const QString text = QStringLiteral(
        "QPushButton, QToolButton {color: #f0d880; font-size: 12px; background: transparent; border: none;  "
        "border-radius: 2px;}  ");
    return text;
}

// Same build as the yellow button. Grey is not neutral to recolouring: #808080 supplies lightness
// 128, and the hue and saturation come from the theme, so the text becomes a medium theme colour.
const QString& greyButtonHeadRule() {
    static const QString text = QStringLiteral(
        "QPushButton, QToolButton {color: #808080; font-size: 12px; background: transparent; border: none;  "
        "border-radius: 2px;}  ");
    return text;
}

// The line buttons shrink to 0px, which leaves a bar of track and handle without arrows; min-width
// and min-height keep the handle at least 20px long in long documents. In the handle rules the
// separate margin-top and margin-bottom follow the margin shorthand because they override its 2px.
// The closing QCheckBox rule removes the frame that a QWidget rule earlier in the sheet would draw
// around the control, and its marker lets a field's font and colour reach the caption.
const QString& scrollBarRules() {
    static const QString text = QStringLiteral(
        "QScrollBar:horizontal { height: 12px; border: none; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #EEEEEE, stop:0.5 #FFFFFF stop:1 #F2F2F2); margin: 0px 0px 0px 0px; padding: 0 -2px 0 -2px; } "
        "QScrollBar::handle:horizontal { border-radius: 0px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
        "stop:0 #AAAAAA, stop:1 #AFAFAF); border: none; min-width: 20px; border-radius: 0px; "
        "margin: 2px 2px 2px 2px; margin-top: -2px; margin-bottom: -4px; } "
        "QScrollBar::handle:horizontal:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
        "stop:0 #A0A0A0, stop:1 #A3A3A3); } "
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { border-radius: 0px; border: none; "
        "background: transparent; height: 0px; width: 0px; subcontrol-position: top; subcontrol-origin: margin; } "
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { border-radius: 0px; background: none; } "
        "QScrollBar:vertical { border-radius: 0px; width: 12px; border: 0px; background: qlineargradient(x1:0, "
        "y1:0, x2:1, y2:0, stop:0 #EEEEEE, stop:0.5 #FFFFFF stop:1 #F2F2F2); margin: 0px 0px 0px 0px; "
        "padding: 0 -2px 0 -2px; } "
        "QScrollBar::handle:vertical { border-radius: 0px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
        "stop:0 #AAAAAA, stop:1 #AFAFAF); border: none; min-height: 20px; border-radius: 0px; "
        "margin: 2px 2px 2px 2px; margin-top: -2px; margin-bottom: -2px; } "
        "QScrollBar::handle:vertical:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
        "stop:0 #A0A0A0, stop:1 #A3A3A3); } "
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { border: none; border-radius: 0px; "
        "background: transparent; height: 0px; width: 0px; subcontrol-position: top; subcontrol-origin: margin; } "
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; border-radius: 0px; } "
        "QScrollBar:up-arrow:vertical, QScrollBar::down-arrow:vertical { border-radius: 0px; } "
        "QCheckBox { background: transparent; border: none; /*STYLE_MOD*/ } ");
    return text;
}

// The check box and radio button indicators are drawn by the sheet, in both
// states: left to the platform style, they take their outline from the
// control's transparent background and show no box or circle at all on a
// white dialog. A chosen radio button keeps its size: a thicker accent ring.
QString checkBoxRules(const QString& img) {
    // Both radio states measure 14px across: 12 + 2 * 1 unchecked and 6 + 2 * 4 checked, and the
    // 7px radius, half of that, keeps them round. Change these numbers together. The disabled
    // radio rule sets border-color rather than border, so a chosen button keeps its 4px ring in
    // grey. For check boxes, the rule with two states outranks the single-state ones and turns the
    // fill grey while the tick image stays. Recoloured, #4FADD8 has lightness (79 + 173 + 216) / 3
    // = 156.
    return QStringLiteral("QCheckBox::indicator { width: 12px; height: 12px; border: 1px solid #8A8A8A; "
                          "background: white; } "
                          "QCheckBox::indicator:checked { border: 1px solid #4FADD8; background: #4FADD8; image: ") +
           url(img, "checkbox-tick.png") +
           QStringLiteral("; } "
                          "QCheckBox::indicator:disabled { border: 1px solid #C8C8C8; background: #F0F0F0; } "
                          "QCheckBox::indicator:checked:disabled { background: #C8C8C8; } "
                          "QRadioButton::indicator { width: 12px; height: 12px; border: 1px solid #8A8A8A; "
                          "border-radius: 7px; background: white; } "
                          "QRadioButton::indicator:checked { width: 6px; height: 6px; border: 4px solid #4FADD8; } "
                          "QRadioButton::indicator:disabled { border-color: #C8C8C8; background: #F0F0F0; } ");
}

// The disabled and read-only rules carry no marker and come later with a state in the selector, so
// their gray beats a colour inserted for the field, while an inserted font still applies. For line
// edits they also leave the background out, which lets the #C0C0C0 of a mass-edit field show
// through. The mass-edit selectors outrank the plain white rules that editComboRulesA() and
// editComboRulesB() add later.
const QString& editRules() {
    static const QString text = QStringLiteral(
        "QLineEdit { color:black; padding-left: 5px; font-size: 12px; padding-right: 5px; background: white; "
        "border: none; border-bottom: 1px solid #6086C5;/*STYLE_MOD*/ } "
        "QLineEdit[isMassEdit=\"true\"], QPlainTextEdit[isMassEdit=\"true\"] { color:black; padding-left: 5px; "
        "padding-right: 5px; background: #C0C0C0; border: none; border-bottom: 1px solid #6086C5; /*STYLE_MOD*/ } "
        "QLineEdit:disabled, QLineEdit:read-only { color: gray; border: none; border-bottom: 1px solid #6086C5; } "
        "QLineEdit:disabled[isMassEdit=\"true\"], QLineEdit:read-only[isMassEdit=\"true\"] { background: #C0C0C0; "
        "border: none; border-bottom: 1px solid #6086C5; } "
        "QTextEdit, QPlainTextEdit { padding-left: 5px; padding-right: 0px; background: white; "
        "border: 1px solid #6086C5; /*STYLE_MOD*/ } "
        "QTextEdit:read-only, QPlainTextEdit:disabled, QPlainTextEdit:read-only { color: gray; "
        "border: 1px solid #6086C5; } ");
    return text;
}

// The rules after the upper-case rules are the same in both forms of the
// edit and combo block, apart from the chevron files they name.
QString editComboTail(const QString& img, const char* chevron, const char* chevronHover) {
    // The hover rule for the button inside CDateEdit repeats the white background for a reason. A
    // plain "QPushButton:hover" rule, as in generalSheet, outranks "CDateEdit QPushButton" because
    // a state weighs more than a type name; with the state added here as well, the longer selector
    // wins and the chevron stays on white. The plain QPushButton rule sets just border and radius,
    // so button backgrounds given earlier in the sheet remain.
    return QStringLiteral(" QComboBox::down-arrow, CDateEdit QPushButton { image: ") + url(img, chevron) +
           QStringLiteral("; width: 10px; height: 10px; background: white; } "
                          "QComboBox::down-arrow:hover, CDateEdit QPushButton:hover { background: white; image: ") +
           url(img, chevronHover) +
           QStringLiteral("; } "
                          "QTextEdit, QPlainTextEdit { background: white; border: 1px solid #6086C5; } "
                          "QPushButton { border: 0px solid #AAAAAA; border-radius: 2px; } "
                          "CLocationWidget QPushButton, CFormulaWidget QPushButton { background: #EEEEEE; "
                          "border: 0px solid #AAAAAA; border-radius: 2px; } ");
}

// This first form also names the chevrons, but where combo boxes are concerned comboRules() and
// then editComboRulesB() follow it in controlsBlock() with equally specific selectors and replace
// its arrow images.
QString editComboRulesA(const QString& img) {
    return QStringLiteral("QLineEdit, QComboBox, CDateEdit, QTimeEdit { background: white; border: none; "
                          "border-radius: 0px; border-bottom: 1px solid #6086C5; } "
                          "QComboBox::drop-down, CDateEdit QPushButton { border: 0px; background: white; } ") +
           upperCaseRules() +
           editComboTail(img, "font-awesome_4-7-0_chevron-down_400_0_4fadd8_none.png",
                         "font-awesome_4-7-0_chevron-down_400_0_4fadd8_none - Copy.png");
}

// These names lack the leading "f" of the chevron files, as the shipped
// sheets always had them; the resources folder ships both spellings.
QString editComboRulesB(const QString& img) {
    // Standing after comboRules(), this form restores the white field with a bottom line and swaps
    // the darrow images for chevrons. The files named here are therefore the ones a combo box
    // shows in the end, and the resources folder must hold them under exactly these names.
    return QStringLiteral("QLineEdit, QComboBox, CDateEdit, QTimeEdit { background: white; border: none; "
                          "border-bottom: 1px solid #6086C5; border-radius: 0px; } ") +
           upperCaseRules() +
           QStringLiteral(" QComboBox::drop-down, CDateEdit QPushButton { border: 0px; background: white; }") +
           editComboTail(img, "ont-awesome_4-7-0_chevron-down_400_0_4fadd8_none.png",
                         "ont-awesome_4-7-0_chevron-down_400_0_4fadd8_none - Copy.png");
}

// Much of this is overruled by editComboRulesB() further on. What lasts is what that block leaves
// unset or cannot outrank: the padding, the 15px drop-down width, the selection colour, the tick
// of checked popup rows, the gray disabled text, and the mass-edit rule, whose property selector
// keeps the #C0C0C0 background and full frame.
QString comboRules(const QString& img) {
    return QStringLiteral(
               "QComboBox { padding: 1px 4px 1px 4px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
               "stop:0 #F0F0F0, stop:0.3 #FFFFFF, stop:0.7 #FFFFFF, stop:1 #F0F0F0); border: 1px solid #B0B0B0; "
               "border-radius: 0px; } "
               "QComboBox[isMassEdit=\"true\"] { padding: 1px 4px 1px 4px; background: #C0C0C0; "
               "border: 1px solid #B0B0B0; border-radius: 0px; } "
               "QComboBox:disabled { color: gray; border-width: 1px } "
               "QComboBox::drop-down { background: #EEEEEE; border: 0px solid #B0B0B0; border-top-left-radius: 0px; "
               "border-bottom-left-radius: 0px; border-top-right-radius: 0px; border-bottom-right-radius: 0px; "
               "border-left-width: 1px; border-left-style: solid; subcontrol-origin: padding; "
               "subcontrol-position: top right; width: 15px; } "
               "QComboBox QAbstractItemView { border: 0px solid darkgray; selection-background-color: #004080; } "
               "QComboBox QAbstractItemView::indicator:checked { background: black; image: ") +
           url(img, "darrow.png") + QStringLiteral("; } QComboBox::down-arrow { image: ") + url(img, "darrow.png") +
           QStringLiteral("; } QComboBox::down-arrow:hover { image: ") + url(img, "darrowh2.png") +
           QStringLiteral("; } ");
}

// The header section is styled twice with equal weight. The later rule swaps the gradient for flat
// #bbbbbb, while the text colour, the 25px minimum height and the borders of the first remain; the
// corner button keeps the gradient. #ffffff stays white in each theme, since a mean of 255 is full
// lightness whatever the hue.
const QString& tableRules() {
    static const QString text = QStringLiteral(
        "QTableWidget { color:black; background: #ffffff; border: none; border-radius: 4px; "
        "selection-background-color: #8fbae7; selection-color: #ffffff; alternate-background-color: #e6f0fe; "
        "/*FONT_SCALE_12PX*/ } "
        "QHeaderView { border-radius: 0px; background: #ffffff; border: none; } "
        "QHeaderView::section, QTableCornerButton::section, QTableCornerButton { border-radius: 0px; "
        "border: 0px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dddddd, stop:0.5 #eeeeee, "
        "stop:1 #dddddd); border-right-width: 1px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #dddddd, stop:0.5 #bbbbbb, stop:1 #bbbbbb); color: #111111; min-height: 25px; } "
        "QHeaderView::down-arrow { subcontrol-origin: margin; subcontrol-position: top right; margin-right: 10px; "
        "margin-top: 1px; width: 10px; height: 10px; } "
        "QHeaderView::up-arrow { subcontrol-origin: margin; subcontrol-position: top right; margin-right: 10px; "
        "margin-top: 1px; width: 10px; height: 10px; } "
        "QTableWidget::corner { background: #ffffff; border: none; border-radius: 0px } "
        "QHeaderView::section { background: #bbbbbb; } "
        "QTableWidget[disableGradientBackground=\"true\"]  QHeaderView::section { background: #bbbbbb; } ");
    return text;
}

QString dateSpinRules(const QString& img) {
    // Order matters for the spin box: it first shares the full frame with the date and time
    // fields, then a later rule cuts it down to a bottom line. The right padding of 15px keeps the
    // text clear of the buttons. Mass-edit fields hold on to grey and the full frame through their
    // property selector, which also sets the text black and so beats a colour inserted at the
    // marker in the first rule; an inserted font still applies.
    return QStringLiteral(
               "QDateEdit, QTimeEdit, QSpinBox { padding-left: 4px; padding-right: 15px; color: #000000; "
               "background: white; border: 1px solid #B0B0B0; border-top-left-radius: 4px; "
               "border-bottom-left-radius: 4px; border-top-right-radius: 0px; border-bottom-right-radius: 0px; "
               "/*STYLE_MOD*/ } "
               "QDateEdit[isMassEdit=\"true\"], QTimeEdit[isMassEdit=\"true\"], QSpinBox[isMassEdit=\"true\"] { "
               "padding-left: 4px; padding-right: 15px; color: #000000; background: #C0C0C0; "
               "border: 1px solid #B0B0B0; border-top-left-radius: 4px; border-bottom-left-radius: 4px; "
               "border-top-right-radius: 0px; border-bottom-right-radius: 0px; } "
               "QSpinBox { border: none; border-radius: 0px; border-bottom: 1px solid #6086C5; } "
               "QSpinBox:disabled { background: #DDDDDD; } "
               "QDateEdit::up-button, QTimeEdit::up-button, QSpinBox::up-button { height: 13px; } "
               "QDateEdit::down-button, QTimeEdit::down-button, QSpinBox::down-button { height: 13px; } "
               "QDateEdit[redesign06062017=true]::drop-down { border: 0px; background: white; } "
               "QDateEdit[redesign06062017=true]::down-arrow { image: ") +
           url(img, "font-awesome_4-7-0_chevron-down_400_0_4fadd8_none.png") +
           QStringLiteral("; width: 10px; height: 10px; background: white; } "
                          "QDateEdit[redesign06062017=true]::down-arrow:hover { background: white; image: ") +
           url(img, "font-awesome_4-7-0_chevron-down_400_0_4fadd8_none - Copy.png") +
           QStringLiteral("; } "
                          "QDateEdit[redesign06062017=true], QTimeEdit[redesign06062017=true] { background: white; "
                          "border: 1px solid #6086C5; } ");
}

// The order is part of the design, because among equally specific rules the last one wins.
// editComboRulesB() and the second comboPopupRules() have to follow comboRules() to take back its
// frame, arrow and popup border. dateSpinRules() comes last so that its frames for time fields
// replace the bottom line set by the edit and combo blocks.
QString controlsBlock(const QString& img) {
    return scrollBarRules() + checkBoxRules(img) + editRules() + editComboRulesA(img) + comboPopupRules() +
           comboRules(img) + editComboRulesB(img) + comboPopupRules() + tableRules() + dateSpinRules(img);
}

// The list indicator's image is named without a folder and so never loads;
// the rules after it draw the box of a list row that has a check state (the
// category manager's values), ticked or not.
QString listRules(const QString& img) {
    // "QListWidget QLineEdit" names two types and so outranks the plain QLineEdit rules, giving
    // the editor opened inside a row a full black frame instead of a bottom line. The row
    // indicator repeats the sizes and colours of checkBoxRules(); change both together to keep
    // them alike.
    return QStringLiteral(
               "QListWidget, QListView { outline: 0; color:black; background: #ffffff; border: 1px solid #AAAAAA; "
               "border-radius: 0px; /*STYLE_MOD*/ } "
               "QListWidget[isMassEdit=\"true\"] { color:black; background: #C0C0C0; border: 1px solid #AAAAAA; "
               "border-radius: 0px; /*STYLE_MOD*/ } "
               "QListWidget::corner { background: none; border: none; } "
               "QListWidget QLineEdit { border: 1px solid #000000; } "
               "QListWidget::indicator { image: url(asdfasfdasdbar.png); } "
               "QListWidget::indicator { width: 12px; height: 12px; border: 1px solid #8A8A8A; background: white; } "
               "QListWidget::indicator:checked { border: 1px solid #4FADD8; background: #4FADD8; image: ") +
           url(img, "checkbox-tick.png") + QStringLiteral("; } ");
}

// Has to open the sheet: QWidget matches each widget class, so the #777777 frame and 4px radius
// reach everything until the later type rules take them back. In the isRectButton rule another
// declaration follows the marker directly, so text inserted there must end with a semicolon. The
// size it brings beats the 12px of the plain button rule, whose selector lacks the property.
const QString& generalHeadRules() {
    static const QString text = QStringLiteral(
        "QWidget { font-size: 12px; color:black; background: ; border: 1px solid #777777; border-radius: 4px; "
        "/*STYLE_MOD*/ } "
        "QWidget[isPLayout=\"true\"] { color:black; background: #ffffff; border: 0px solid #99C701; "
        "border-radius: 0px; /*STYLE_MOD*/ } "
        "QWidget[isMassEdit=\"true\"] { color:black; background: #C0C0C0; border: 1px solid #777777; "
        "border-radius: 4px; } "
        "QToolButton[isRectButton=\"true\"], QPushButton[isRectButton=\"true\"] { color: #111111; "
        "/*FONT_SCALE_12PX*/ background: #AAAAAA; border: 0px solid #888888; border-radius: 2px; } ");
    return text;
}

// Each group runs hover, pressed, disabled, so that pressed wins over hover when both match. The
// background goes from 170 at rest to 136 under the pointer and 187 when pressed. The isRectButton
// variants are needed for the states too: property plus state outranks the plain state rules,
// whatever their order.
const QString& generalButtonRules() {
    static const QString text =
        QStringLiteral(" QToolButton:hover[isRectButton=\"true\"], QPushButton:hover[isRectButton=\"true\"] { "
                       "background: #888888; border-radius: 2px; } "
                       "QToolButton:pressed[isRectButton=\"true\"], QPushButton:pressed[isRectButton=\"true\"] { "
                       "background: #bbbbbb; } "
                       "QToolButton:disabled[isRectButton=\"true\"], QPushButton:disabled[isRectButton=\"true\"] { "
                       "color: #dddddd; background: #cccccc; border-radius: 2px; } "
                       "QPushButton,QToolButton { color: #111111; font-size: 12px; background: #AAAAAA; "
                       "border: 0px solid #888888; border-radius: 2px; } "
                       "QPushButton:hover, QToolButton:hover { background: #888888; border: 0px solid #888888; "
                       "border-radius: 2px; } "
                       "QPushButton:pressed, QToolButton:pressed { background: #bbbbbb; border: 0px solid #888888; "
                       "border-radius: 2px; } "
                       "QPushButton:disabled, QToolButton:disabled { color: #ffffff; background: #cccccc; "
                       "border: 0px solid #888888; border-radius: 2px; } ");
    return text;
}

// Prefixing CCategoryList lifts these selectors just above the isRectButton rules with the same
// state. The hover and pressed variants cannot be dropped: the resting rule, with two types and a
// property, also outranks a plain "QPushButton:hover", and the button would stay #dddddd under the
// pointer.
const QString& categoryListButtonRules() {
    static const QString text =
        QStringLiteral(" CCategoryList QToolButton[disableGradientBackground=\"true\"], "
                       "CCategoryList QPushButton[disableGradientBackground=\"true\"] { background: #dddddd; } "
                       "CCategoryList QToolButton:hover[disableGradientBackground=\"true\"], "
                       "CCategoryList QPushButton:hover[disableGradientBackground=\"true\"] { background: #eeeeee; } "
                       "CCategoryList QToolButton:pressed[disableGradientBackground=\"true\"], "
                       "CCategoryList QPushButton:pressed[disableGradientBackground=\"true\"] { background: #bbbbbb; } "
                       "CCategoryList QPushButton[m_pSortButton=true] { color: black; } ");
    return text;
}

// Labels and scroll areas are QWidgets too and would be painted white over their parent; the
// second rule makes them transparent again and works because it comes later. Its 10px size is not
// matched by the prompts' search for "font-size: 12px;". The menu rules serve menus that inherit
// the dialog's sheet.
const QString& dialogHeadRules() {
    static const QString text =
        QStringLiteral("QWidget { color:black; background: white; border: 0px solid #777777; } "
                       "QLabel, QScrollArea { background: transparent; border: none; font-size: 10px; } "
                       "QMenu { border: 1px solid #bebebe; margin: 0px; padding-left: -1px; /*FONT_SCALE_12PX*/ } "
                       "QMenu::item:selected { background: #bebebe; } "
                       "QMenu::item:disabled { color: #808080; } ");
    return text;
}

// The gradient and rounded frame would otherwise be repeated on each label inside the tile, so the
// second rule clears them. The controls block follows this text in tileSheet and gives edit fields
// their own look back.
const QString& tileHeadRules() {
    static const QString text = QStringLiteral(
        "QWidget { color:black; background: qlineargradient(x1: 0, y1: 0, x2: 0.5, y2: 1, stop: 0 #dddddd, "
        "stop: 1.0 #bbbbbb); border: 1px solid #777777; border-radius: 6px; } "
        "QLabel, QScrollArea { background: transparent; border: none; font-size: 10px; } ");
    return text;
}

// White text on transparent ground is the default here, so trees and lists, which have a white
// background, must set their text back to black. The marker in that rule lets a caller's font and
// colour replace it.
const QString& mainPanelHeadRules() {
    static const QString text =
        QStringLiteral(" QWidget { color: white; font-size: 12px; background: transparent; border: none; } "
                       "QSplitter::handle { background: transparent; } "
                       "QTreeWidget, QListWidget, QListView { outline: 0; color: black; background: #ffffff; "
                       "border: 1px solid #ababab; border-radius: 0px; /*STYLE_MOD*/ } "
                       "QListWidget::corner, QTreeWidget::corner { background: none; border: none; } "
                       "QWebView, QGraphicsView { color:black; background: #ffffff; border: 0px solid #99C701; "
                       "border-radius: 0px; } ");
    return text;
}

// Hover and pressed turn the text white because their backgrounds are darker than what the head
// rule's black text was meant for; the black returns when the state ends. Disabled stands last and
// so wins over the other two.
const QString& flatButtonStateRules() {
    static const QString text =
        QStringLiteral(" QPushButton:hover, QToolButton:hover { color: white; background: #aaaaaa; border: 0px; "
                       "border-radius: 2px; } "
                       "QPushButton:pressed, QToolButton:pressed { color: white; background: #444444; border: 0px; "
                       "border-radius: 2px; } "
                       "QPushButton:disabled, QToolButton:disabled { color:black; background: #444444; "
                       "border: 0px solid #545454; border-radius: 2px; } ");
    return text;
}

// Tool buttons share just the pressed rule; the hover rule names QPushButton alone. Pressed
// follows hover so that it shows while the pointer is still over the button.
const QString& plainButtonStateRules() {
    static const QString text =
        QStringLiteral(" QPushButton:hover { background: #aaaaaa; border-radius: 2px; } "
                       "QPushButton:pressed, QToolButton:pressed { background: #888888; border-radius: 2px; } ");
    return text;
}

// The tab bar is shifted 65px from the left edge, which keeps that strip free beside the tabs.
// Unselected tabs are transparent with white text, a named colour that no theme changes, so they
// need a darker surface behind them to be readable.
const QString& tabBarRules() {
    static const QString text = QStringLiteral(
        "QTabWidget::tab-bar { alignment: left; left: 65px; top: 1px; } "
        "QTabBar::tab { color: white; margin-top: 4px; left: 0px; border-bottom: 0px solid #7f7f7f; "
        "border-top: 0px solid #7f7f7f; border-right: 0px solid #7f7f7f; border-left: 0px solid #7f7f7f; "
        "margin-right: 5; margin-left: 5; height: 24px; background: transparent; padding-left: 5px; "
        "padding-right: 5px; border-top-right-radius: 2px; border-top-left-radius: 2px; } "
        "QTabBar::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1 stop: 0 #adadad, "
        "stop: 0.319 #9d9d9d, stop: 0.32 #959595, stop: 1.0 #a7a7a7); } "
        "QTabBar::tab:hover { } ");
    return text;
}

QString treeRules(const QString& img) {
    // The height marker follows "height: 22px;" so that an inserted height overrides it; more
    // declarations come after it, so the inserted text must end with a semicolon. The view's own
    // selection colour is transparent and the item rules paint the selected row instead. Selected
    // comes after hover, so a selected row keeps #8fbae7 under the pointer. The branch selectors
    // list both sibling cases, since a last child and a middle child match different states, and
    // each needs the arrow.
    return QStringLiteral(
               "QTreeWidget { outline: 0; show-decoration-selected: 1; selection-background-color: transparent; "
               "border-radius: 0px; /*FONT_SCALE_12PX*/ } "
               "QTreeWidget::item { height: 22px; /*TREE_ITEM_HEIGHT_22PX*/ border: 0px solid #d9d9d9; "
               "border-top-color: transparent; border-bottom-color: transparent; } "
               "QTreeWidget::item:hover { background: #d8eafd; border: 0px solid #bfcde4; } "
               "QTreeWidget::item:selected { border: 0px solid #8fbae7; background: #8fbae7; } "
               "QTreeWidget::item:selected:active { background: #8fbae7; } "
               "QTreeWidget::item::has-children { margin: 2px 2px 2px 2px; background: qlineargradient(x1:0, "
               "y1:0, x2:1, y2:1, stop:0 #CCCCCC, stop:1 #EEEEEE); border: 0px solid #BBBBBB; "
               "border-radius: 0px; } "
               "QTreeWidget::branch:has-children:!has-siblings:closed, "
               "QTreeWidget::branch:closed:has-children:has-siblings { border-image: none; image: ") +
           url(img, "darrowhv.png") +
           QStringLiteral("; } "
                          "QTreeWidget::branch:open:has-children:!has-siblings, "
                          "QTreeWidget::branch:open:has-children:has-siblings { border-image: none; image: ") +
           url(img, "darrowh.png") + QStringLiteral("; } ");
}

} // namespace

// Sets the eighteen sheets of the theme and nothing else: color, valuePercent and keepColours
// remain for the caller to fill in. The other themes derive from this result, so a rule changed in
// a block reaches them too, with its hex colours moved to their hue.
void CAppStyle::buildBaseSheets(sTheme& theme) const {
    // The folder is written into the sheets as text, so resourcesFolder must be set, with its
    // trailing separator, before this runs; changing it afterwards does not alter sheets already
    // built.
    const QString img = resourcesFolder + QStringLiteral("images/");
    // Built once and joined into four sheets: general, dialog, main panel and tile. In each it
    // comes after the head rules, because its type rules must override the QWidget defaults there.
    const QString controls = controlsBlock(img);
    theme.generalSheet = generalHeadRules() + upperCaseRules() + generalButtonRules() + controls + listRules(img) +
                         managerRule() + categoryListButtonRules() + upperCaseRules();
    // The list and button-state blocks are not part of this sheet, so a list in a dialog takes its
    // look from the QWidget head rule and the scroll bar rules.
    theme.dialogSheet = dialogHeadRules() + controls;
    theme.labelSheet = labelHeadRule() + managerRule();
    // The controls block follows the head rules, so edit fields regain black text on white
    // although the panel's default text is white.
    theme.mainPanelSheet = managerRule() + mainPanelHeadRules() + controls + redesignButtonRule() + upperCaseRules();
    theme.flatButtonSheet = flatButtonHeadRule() + upperCaseRules() + flatButtonStateRules() + redesignButtonRule() +
                            upperCaseRules() + managerRule();
    theme.checkListSheet = managerRule() + checkListHeadRule();
    // These kinds are not the same as WT_NONE: setWidgetStyle() still replaces the widget's whole
    // sheet and appends its push-button rule, whereas WT_NONE leaves the widget untouched.
    theme.emptySheetA.clear();
    theme.emptySheetB.clear();
    theme.emptySheetC.clear();
    // OK and Cancel are joined from the same blocks in the same order and differ in the head rule
    // alone, so a change to one chain normally belongs in the other as well.
    theme.okButtonSheet =
        okButtonHeadRule() + upperCaseRules() + accentHoverRules() + redesignButtonRule() + upperCaseRules();
    theme.cancelButtonSheet =
        cancelButtonHeadRule() + upperCaseRules() + accentHoverRules() + redesignButtonRule() + upperCaseRules();
    theme.plainButtonSheet =
        plainButtonHeadRule() + upperCaseRules() + plainButtonStateRules() + redesignButtonRule() + upperCaseRules();
    theme.treeSheet = treeRules(img);
    theme.tileSheet = tileHeadRules() + controls;
    theme.panelTitleSheet = panelTitleRule();
    theme.yellowButtonSheet = yellowButtonHeadRule() + upperCaseRules() + redesignButtonRule() + upperCaseRules();
    theme.greyButtonSheet = greyButtonHeadRule() + upperCaseRules() + redesignButtonRule() + upperCaseRules();
    theme.tabBarSheet = tabBarRules();
}
