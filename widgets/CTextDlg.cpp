/*
 * Lets the user choose a font and previews it on a read-only text. The edited state lives in
 * `font`: SetFont loads it into the controls and the sample, and the slots write each choice back.
 * Family, bold, italic and underline also reach the sample through mergeSampleFormat, while a new
 * size changes only `font`. OnOk and OnCancel set `result` and then close the window that holds
 * this widget.
 */
#include "widgets/CTextDlg.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeComboBox.h"


#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include "settings/ProgramText.h"

namespace {
// Index of the bold, italic and underline icons in the style's icons.
constexpr int boldIcon = 5;
constexpr int italicIcon = 6;
constexpr int underlineIcon = 7;
constexpr int samplePointSize = 14;
} // namespace

CTextDlg::CTextDlg(CDataFile* df, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), m_df(df), m_settings(settings) {
    m_fontCombo = new AweasomeFontComboBox(QStringLiteral("CTextDlg"), settings, this);
    m_fontCombo->setGeometry(10, 15, 240, 25);
    m_fontCombo->setCurrentFont(QFont(QStringLiteral("Times")));
    // textActivated reports only the user's own choice, so SetFont can set the box from code
    // without running OnTextFamily. The size box relies on the same.
    connect(m_fontCombo, &QComboBox::textActivated, this, &CTextDlg::OnTextFamily);

    m_sizeCombo = new AweasomeComboBox(false, QStringLiteral("CTextDlg"), settings, this);
    // Editable, so that sizes outside the list can be typed. OnOk reads the text again for a size
    // that was typed but never activated.
    m_sizeCombo->setEditable(true);
    m_sizeCombo->setGeometry(260, 15, 80, 25);
    const QList<int> sizes = QFontDatabase::standardSizes();
    for (int size : sizes) {
        m_sizeCombo->addItem(QString::number(size));
    }
    connect(m_sizeCombo, &QComboBox::textActivated, this, &CTextDlg::OnTextSize);

    m_bold = makeStyleButton(10, "Bold", boldIcon, &CTextDlg::OnTextBold);
    m_italic = makeStyleButton(45, "Italic", italicIcon, &CTextDlg::OnTextItalic);
    m_underline = makeStyleButton(80, "Underline", underlineIcon, &CTextDlg::OnTextUnderline);

    m_sample = new QTextEdit(this);
    m_sample->setGeometry(10, 88, 330, 172);
    m_sample->setReadOnly(true);
    QFont sampleFont = m_sample->font();
    sampleFont.setPointSize(16);
    m_sample->setFont(sampleFont);

    m_ok = new QPushButton(t("Ok"), this);
    m_cancel = new QPushButton(t("Cancel"), this);
    for (QPushButton* button : {m_ok, m_cancel}) {
        button->resize(80, 20);
        // An auto-default button with the focus is pressed by Return; with this off, it is not.
        button->setAutoDefault(false);
        button->setProperty("theUpperCase", true);
    }
    connect(m_ok, &QPushButton::clicked, this, &CTextDlg::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &CTextDlg::OnCancel);

    // Needs every control to exist, since it passes each of them to the style.
    initStyle();
    resize(350, 300);
    // Qt holds back the resize event of a hidden widget until it is shown, so the buttons are
    // placed here directly. At 350 by 300, Cancel lands at x 85 and OK at x 185, both at y 270.
    placeButtons();
    m_sample->setFocus();
}

// Makes one toggle of the row at y 45. Qt flips the check state before it emits clicked, so the
// slot reads the new state from isChecked(); setChecked() from code does not emit clicked. Without
// a style the button works but has no icon.
QToolButton* CTextDlg::makeStyleButton(int x, const char* tip, int icon, void (CTextDlg::*slot)()) {
    auto* button = new QToolButton(this);
    button->setGeometry(x, 45, 30, 30);
    button->setCheckable(true);
    button->setToolTip(t(tip));
    if (m_settings && m_settings->style) {
        button->setIcon(m_settings->style->icons[size_t(icon)]);
    }
    button->setIconSize(QSize(24, 24));
    connect(button, &QToolButton::clicked, this, slot);
    return button;
}

void CTextDlg::initStyle() {
    if (!m_settings || !m_settings->style) {
        return;
    }
    CAppStyle* style = m_settings->style.get();
    style->setWidgetStyle(this, DLG_EDITOR, WT_DIALOG);
    style->setWidgetStyle(m_ok, DLG_EDITOR, WT_OK_BUTTON);
    style->setWidgetStyle(m_cancel, DLG_EDITOR, WT_CANCEL_BUTTON);
    style->setWidgetStyle(m_sample, DLG_EDITOR, WT_EDIT);
    style->setWidgetStyle(m_fontCombo, DLG_EDITOR, WT_COMBO);
    m_fontCombo->updateStyle();
    style->setWidgetStyle(m_sizeCombo, DLG_EDITOR, WT_COMBO);
    m_sizeCombo->updateStyle();
    for (QToolButton* button : {m_bold, m_italic, m_underline}) {
        style->setWidgetStyle(button, DLG_EDITOR, WT_BUTTON);
    }
}

// Merging changes only the properties set in `format`, so a bold change keeps the family and
// colour. The first merge goes through a separate cursor and leaves the user's selection alone;
// the second sets the format at the sample's own cursor.
void CTextDlg::mergeSampleFormat(const QTextCharFormat& format) {
    QTextCursor cursor(m_sample->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    m_sample->mergeCurrentCharFormat(format);
}

void CTextDlg::SetFont(QFont f) {
    if (f.family().isEmpty()) {
        f.setFamily(QStringLiteral("Arial"));
        f.setPointSize(9);
    }
    // `font` keeps the real size and only the copy is resized: a 9-point font stays 9 here and in
    // the size box while the sample draws it at 14.
    font = f;
    QFont sampleFont = f;
    sampleFont.setPointSize(samplePointSize);
    m_sample->setFont(sampleFont);
    QTextCharFormat format;
    format.setFont(sampleFont);
    mergeSampleFormat(format);

    // QFontInfo names the family the system really uses, so a font that is not installed selects
    // its substitute in the list. `font` still holds the requested family. Without a match the
    // index stays -1 and no family is selected.
    const QString resolved = QFontInfo(f).family();
    int familyIndex = -1;
    for (int i = 0; i < m_fontCombo->count(); ++i) {
        if (m_fontCombo->itemText(i).compare(resolved, Qt::CaseInsensitive) == 0) {
            familyIndex = i;
            break;
        }
    }
    m_fontCombo->setCurrentIndex(familyIndex);

    const QString size = QString::number(f.pointSize());
    const int sizeIndex = m_sizeCombo->findText(size);
    if (sizeIndex >= 0) {
        m_sizeCombo->setCurrentIndex(sizeIndex);
    }
    // Shows sizes that have no list entry as well, such as 13.
    m_sizeCombo->setEditText(size);

    // Only the exact Bold weight checks the button; another weight stays in `font` until the user
    // toggles it. Oblique counts as italic below.
    m_bold->setChecked(f.weight() == QFont::Bold);
    m_italic->setChecked(f.style() != QFont::StyleNormal);
    m_underline->setChecked(f.underline());
}

// Merges the sample box's whole font over the new text, which brings the sample back to the font
// SetFont gave it. Call it after SetFont.
void CTextDlg::SetText(const QString& sampleText) {
    text = sampleText;
    m_sample->setPlainText(sampleText);
    QTextCharFormat format;
    format.setFont(m_sample->font());
    mergeSampleFormat(format);
}

QString CTextDlg::GetText() {
    text = m_sample->toPlainText();
    return text;
}

void CTextDlg::SetAlign(int alignment) {
    align = alignment;
    QTextCursor cursor(m_sample->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    // Alignment belongs to paragraphs, so it needs a block format and cannot go through
    // mergeSampleFormat. The number is a sum of flags: 132 is 128 (vertical centre) plus 4
    // (horizontal centre).
    block.setAlignment(Qt::Alignment(alignment));
    cursor.mergeBlockFormat(block);
}

void CTextDlg::SetColor(const QColor& colour) {
    color = colour;
    QTextCharFormat format;
    format.setForeground(colour);
    mergeSampleFormat(format);
}

void CTextDlg::OnTextFamily(const QString& family) {
    QTextCharFormat format;
    format.setFontFamily(family);
    mergeSampleFormat(format);
    font.setFamily(family);
    m_sample->setFocus();
}

void CTextDlg::OnTextSize(const QString& size) {
    // toInt gives 0 for text that is not a number, and the last good size then stays.
    const int points = size.toInt();
    if (points > 0) {
        font.setPointSize(points);
    }
}

void CTextDlg::OnTextBold() {
    const int weight = m_bold->isChecked() ? QFont::Bold : QFont::Normal;
    QTextCharFormat format;
    format.setFontWeight(weight);
    mergeSampleFormat(format);
    font.setWeight(weight);
}

void CTextDlg::OnTextItalic() {
    QTextCharFormat format;
    format.setFontItalic(m_italic->isChecked());
    mergeSampleFormat(format);
    font.setItalic(m_italic->isChecked());
}

void CTextDlg::OnTextUnderline() {
    QTextCharFormat format;
    format.setFontUnderline(m_underline->isChecked());
    mergeSampleFormat(format);
    font.setUnderline(m_underline->isChecked());
}

void CTextDlg::OnOk() {
    // Takes the size from the box's text, activated or not: "12" gives 12, while an empty box,
    // "abc" or "-3" gives 16.
    int points = m_sizeCombo->currentText().toInt();
    if (points <= 0) {
        points = 16;
    }
    font.setPointSize(points);
    result = 0;
    if (QWidget* frame = window()) {
        frame->close();
    }
}

// `font` keeps the changes made so far, so a caller must look at `result` before it uses
// GetFont().
void CTextDlg::OnCancel() {
    result = -1;
    if (QWidget* frame = window()) {
        frame->close();
    }
}

// A QWidget subclass shows a style sheet background only if it draws PE_Widget itself.
void CTextDlg::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CTextDlg::placeButtons() {
    // Cancel stands left of the middle, OK right of it.
    m_ok->move(width() / 2 + 10, height() - 30);
    m_cancel->move(width() / 2 - 90, height() - 30);
}

void CTextDlg::resizeEvent(QResizeEvent* event) {
    placeButtons();
    ASProcessResizeEvent(this, event);
}
