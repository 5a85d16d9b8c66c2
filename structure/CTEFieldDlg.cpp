/*
 * Edits one template field held in m_field, with a live sample of its caption and value. init
 * loads m_field into the widgets, so the field, the offered types and the used IDs have to be in
 * place before it runs. Predefined entries, alignments, fonts, colours and the formula go into
 * m_field at once, while caption, ID, type, values and the currency mark wait for OnOk. Changes of
 * look or type pass through updateStyle, which redraws the sample and enables the controls that
 * suit the type. As m_field may have changed even after a cancel, m_nResult tells whether to use
 * it: 0 after OnOk, -1 after OnCancel.
 */
#include "structure/CTEFieldDlg.h"

#include "entry/CFormulaDlg.h"
#include "entry/CFormulaDlgWin.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "structure/CTEPageItem.h"
#include "structure/FieldCatalogue.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePlainTextEdit.h"
#include "widgets/CColorDialog.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CTextDlg.h"
#include "widgets/CTextDlgWin.h"
#include "widgets/DialogFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include "settings/ProgramText.h"

namespace {

// Inside a QDialog push buttons are auto-default, so Return in a text field would press one of
// them; clearing both flags prevents that.
QPushButton* plainButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Gives the row in the alignment boxes for a stored value, the reverse of alignValue. An empty or
// unknown text gives row 0, "None".
int alignIndex(const QString& value) {
    if (value == QLatin1String("left")) {
        return 1;
    }
    if (value == QLatin1String("right")) {
        return 2;
    }
    if (value == QLatin1String("center")) {
        return 3;
    }
    return 0;
}

Qt::Alignment alignmentOf(const QString& value) {
    switch (alignIndex(value)) {
    case 1:
        return Qt::AlignLeft;
    case 2:
        return Qt::AlignRight;
    case 3:
        return Qt::AlignHCenter;
    default:
        return Qt::Alignment();
    }
}

// The row order is None, Left, Right, Center, so right is 2 and center 3. makeAlignBox, alignIndex
// and alignmentOf rely on the same numbers.
QString alignValue(int index) {
    switch (index) {
    case 1:
        return QStringLiteral("left");
    case 2:
        return QStringLiteral("right");
    case 3:
        return QStringLiteral("center");
    default:
        return QStringLiteral("none");
    }
}

// Reads the text QFont::toString made in chooseFont; an empty one gives the application's default
// font.
QFont fontOf(const QString& value) {
    QFont font;
    if (!value.isEmpty()) {
        font.fromString(value);
    }
    return font;
}

// The types for which bit 0 of the field's flags is shown and saved as the currency mark. initVal,
// OnItemTypeChanged and OnOk all ask here, so the three stay in step.
bool takesCurrency(int type) {
    return type == CDataFile::etNumber || type == CDataFile::etInteger || type == CDataFile::etFormula;
}

bool takesEditAlignment(int type) {
    switch (type) {
    case CDataFile::etNumber:
    case CDataFile::etInteger:
    case CDataFile::etDate:
    case CDataFile::etString:
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
    case CDataFile::etFormula:
    case CDataFile::etTime:
        return true;
    default:
        return false;
    }
}

} // namespace

CTEFieldDlg::CTEFieldDlg(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), m_pDataFile(dataFile), m_pSettings(settings) {
    m_messageFunction = [this](const QString& title, const QString& text) {
        CInfoDlgWin::showInfoMessageBox(title, text, m_pSettings, this);
    };
    // exec returns only once the dialog is closed, which is why the callers can read its result on
    // the next line.
    m_runDialog = [](QDialog* dialog) { dialog->exec(); };
    // Has to come first, since initStyle and placeFrame work on the widgets it creates.
    createControls();
    initStyle();
    placeFrame();
    // The ID is locked by default, and OnOk then leaves fieldId alone. Enable the edit before use
    // where the ID may be chosen; OnOk and setFieldsData test this state.
    m_pIdEdit->setEnabled(false);
}

// A rectangle of zero size is not valid, so the label is only moved to its corner and not given a
// size, as with "Field Name" at 10, 115. Labels are collected in m_labels for initStyle.
QLabel* CTEFieldDlg::addLabel(const char* text, bool colon, const QRect& geometry) {
    auto* label = new QLabel(t(text) + (colon ? QStringLiteral(":") : QString()), this);
    if (geometry.isValid()) {
        label->setGeometry(geometry);
    } else {
        label->move(geometry.topLeft());
    }
    m_labels.append(label);
    return label;
}

AweasomeComboBox* CTEFieldDlg::makeAlignBox() {
    auto* box = new AweasomeComboBox(false, QStringLiteral("CTmplEditor"), m_pSettings, this);
    // These captions must keep the row order of alignValue, whose text becomes each item's data.
    const char* const texts[] = {"None", "Left", "Right", "Center"};
    for (int i = 0; i < 4; ++i) {
        box->addItem(t(texts[i]), alignValue(i));
    }
    box->setEnablePopupFix(true);
    box->setPopupFixOption(8);
    return box;
}

void CTEFieldDlg::createControls() {
    m_pOkButton = plainButton(t("Ok"), this);
    connect(m_pOkButton, &QPushButton::clicked, this, &CTEFieldDlg::OnOk);
    m_pCancelButton = plainButton(t("Cancel"), this);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CTEFieldDlg::OnCancel);
    m_pSampleLabel = new QLabel(this);
    m_pTypeBox = new AweasomeComboBox(false, QStringLiteral("CTmplEditor"), m_pSettings, this);
    m_pTypeBox->setEditable(false);
    m_pTypeBox->setEnablePopupFix(true);
    m_pTypeBox->setPopupFixOption(6);
    // updateStyle touches widgets created further down. That works because the box stays empty,
    // and so sends no change, until init fills it.
    connect(m_pTypeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CTEFieldDlg::updateStyle);
    m_pValuesEdit = new AweasomePlainTextEdit(m_pSettings, QStringLiteral("CTEFieldDlg"), this);
    m_pTitleEdit = new QLineEdit(this);
    m_pIdEdit = new QLineEdit(this);
    m_pCurrencyBox = new AweasomeCheckBox(t("is Currency"), this);
    m_pFormulaButton = plainButton(t("Edit Formula"), this);
    connect(m_pFormulaButton, &QPushButton::clicked, this, &CTEFieldDlg::OnEditFormula);

    // Fills m_catalogue, from which the rows of the predefined list are made. "Custom" takes row
    // 0, so catalogue entry i sits at row i + 1.
    initFields();
    m_pPredefinedList = new AweasomeListWidget(m_pSettings, QStringLiteral("CTEFieldDlg"), this);
    m_pPredefinedList->setMovement(QListView::Static);
    m_pPredefinedList->setFlow(QListView::TopToBottom);
    m_pPredefinedList->setViewMode(QListView::ListMode);
    m_pPredefinedList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only this row is the dialog's own text; the catalogue stays English.
    m_pPredefinedList->addItem(t("Custom"));
    for (const CDataFile::sdtype& entry : qAsConst(m_catalogue)) {
        m_pPredefinedList->addItem(entry.spareText1);
    }
    // Selected before the signal is connected, so building the list does not call OnFieldChanged.
    m_pPredefinedList->setCurrentRow(0);
    connect(m_pPredefinedList, &QListWidget::itemSelectionChanged, this, &CTEFieldDlg::OnFieldChanged);

    addLabel("Title", true, QRect(10, 10, 140, 20));
    addLabel("ID", true, QRect(10, 60, 140, 20));
    m_pPreviewLabel = addLabel("Preview", false, QRect(215, 85, 212, 20));
    addLabel("Type", true, QRect(215, 10, 140, 20));
    addLabel("Alignment", true, QRect(10, 155, 140, 20));
    addLabel("Predefined", true, QRect(215, 260, 140, 20));
    addLabel("Alignment", true, QRect(110, 155, 140, 20));
    addLabel("Values", true, QRect(10, 200, 140, 20));
    m_pTitleAlignBox = makeAlignBox();
    m_pTitleAlignBox->setGeometry(10, 175, 92, 23);
    m_pEditAlignBox = makeAlignBox();
    m_pEditAlignBox->setGeometry(107, 175, 92, 23);
    addLabel("Field Name", false, QRect(10, 115, 0, 0));
    addLabel("Field Value", false, QRect(111, 115, 0, 0));
    m_pTitleFontButton = plainButton(t("Font"), this);
    connect(m_pTitleFontButton, &QPushButton::clicked, this, &CTEFieldDlg::onTitleFont);
    m_pTitleColorButton = plainButton(t("Color"), this);
    connect(m_pTitleColorButton, &QPushButton::clicked, this, &CTEFieldDlg::onTitleColor);
    m_pEditFontButton = plainButton(t("Font"), this);
    connect(m_pEditFontButton, &QPushButton::clicked, this, &CTEFieldDlg::onEditFont);
    m_pEditColorButton = plainButton(t("Color"), this);
    connect(m_pEditColorButton, &QPushButton::clicked, this, &CTEFieldDlg::onEditColor);
}

void CTEFieldDlg::initStyle() {
    if (!m_pSettings || !m_pSettings->style) {
        return;
    }
    const CAppStyle& s = *m_pSettings->style;
    s.setWidgetStyle(this, DLG_EDITOR, WT_DIALOG);
    for (QPushButton* b : {m_pOkButton, m_pCancelButton, m_pFormulaButton, m_pTitleFontButton, m_pTitleColorButton,
                           m_pEditFontButton, m_pEditColorButton}) {
        s.setWidgetStyle(b, DLG_EDITOR, WT_BUTTON);
    }
    for (AweasomeComboBox* box : {m_pTypeBox, m_pTitleAlignBox, m_pEditAlignBox}) {
        s.setWidgetStyle(box, DLG_EDITOR, WT_COMBO);
        box->updateStyle();
    }
    s.setWidgetStyle(m_pValuesEdit, DLG_EDITOR, WT_EDIT);
    s.setWidgetStyle(m_pTitleEdit, DLG_EDITOR, WT_EDIT);
    s.setWidgetStyle(m_pIdEdit, DLG_EDITOR, WT_EDIT);
    s.setWidgetStyle(m_pCurrencyBox, DLG_EDITOR, WT_CHECK_BOX);
    s.setWidgetStyle(m_pPredefinedList, DLG_EDITOR, WT_LIST);
    // The preview label is left out because updateStyle gives it a style sheet of its own, built
    // from the field's title font and colour.
    for (QLabel* label : qAsConst(m_labels)) {
        if (label != m_pPreviewLabel) {
            s.setWidgetStyle(label, DLG_EDITOR, WT_LABEL);
        }
    }
}

void CTEFieldDlg::placeFrame() {
    resize(kWidth, kHeight);
    placeControls();
    QWidget* frame = parentWidget();
    if (!frame) {
        return;
    }
    dialogframe::place(frame, t("Edit"), kWidth, kHeight);
}

void CTEFieldDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
    QWidget::resizeEvent(event);
    placeControls();
}

// Only Ok and Cancel follow the size: at a width of 440 Cancel covers x 130 to 210 and Ok 230 to
// 310. The rest have fixed places, matching the labels set in createControls.
void CTEFieldDlg::placeControls() {
    const int w = width();
    const int h = height();
    m_pOkButton->setGeometry(w / 2 + 10, h - 30, 80, 20);
    m_pCancelButton->setGeometry(w / 2 - 90, h - 30, 80, 20);
    m_pSampleLabel->setGeometry(215, 105, 212, 150);
    m_pTypeBox->setGeometry(215, 30, 212, 28);
    m_pValuesEdit->setGeometry(10, 222, 190, 255);
    m_pTitleEdit->setGeometry(10, 30, 190, 28);
    m_pIdEdit->setGeometry(10, 80, 190, 28);
    m_pCurrencyBox->setGeometry(215, 58, 190, 25);
    // Lies within the area of the values edit, so initVal raises it for formula fields.
    m_pFormulaButton->setGeometry(40, 275, 120, 30);
    m_pPredefinedList->setGeometry(215, 280, 212, 195);
    m_pTitleFontButton->setGeometry(10, 135, 44, 20);
    m_pTitleColorButton->setGeometry(57, 135, 44, 20);
    m_pEditFontButton->setGeometry(109, 135, 44, 20);
    m_pEditColorButton->setGeometry(156, 135, 44, 20);
}

void CTEFieldDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_pSettings && m_pSettings->style) {
        m_pSettings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
}

void CTEFieldDlg::initFields() {
    m_catalogue += FieldCatalogue::build(m_pDataFile ? m_pDataFile->doc.docType : 0);
}

// An empty text means the style is not set: alignIndex turns it into 0 and fontOf into the default
// font.
QString CTEFieldDlg::style(const char* key) {
    return m_field.properties[QString::fromLatin1(key)];
}

// The box's rows run parallel to m_offeredTypes. With no row selected, as when the field's type is
// not among those offered, the field keeps its own type.
int CTEFieldDlg::currentType() const {
    const int i = m_pTypeBox->currentIndex();
    return i >= 0 && i < m_offeredTypes.size() ? m_offeredTypes.at(i) : m_field.type;
}

// May be called again for another field. The alignment boxes are disconnected while they are set,
// otherwise loading them would write back into m_field, turning an unset alignment into "none";
// reconnecting afterwards also avoids double connections.
void CTEFieldDlg::init() {
    disconnect(m_pTitleAlignBox, nullptr, this, nullptr);
    disconnect(m_pEditAlignBox, nullptr, this, nullptr);
    // Clearing and filling the box already triggers updateStyle with a passing type, which can
    // empty the values edit. initVal therefore comes after it and puts the field's type and values
    // in.
    m_pTypeBox->clear();
    for (int type : qAsConst(m_offeredTypes)) {
        m_pTypeBox->addItem(CDataFile::dtypeName(CDataFile::EntryTypes(type)));
    }
    initVal();
    updateStyle();
    m_pTitleAlignBox->setCurrentIndex(alignIndex(style("Title/Align")));
    m_pEditAlignBox->setCurrentIndex(alignIndex(style("Edit/Align")));
    connect(m_pEditAlignBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CTEFieldDlg::OnCurrentAlignField);
    connect(m_pTitleAlignBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CTEFieldDlg::OnCurrentAlignTitle);
}

void CTEFieldDlg::initVal() {
    m_pTitleEdit->setText(m_field.caption);
    // indexOf gives -1 for a type that is not offered, which leaves the box without a selection;
    // currentType covers that case.
    m_pTypeBox->setCurrentIndex(m_offeredTypes.indexOf(m_field.type));
    // Image lists, authors and the field with ID "title" have a fixed type, so neither the type
    // nor a predefined entry can be chosen for them.
    if (m_field.type == CDataFile::etImageList || m_field.type == CDataFile::etAuthors ||
        m_field.fieldId == QLatin1String("title")) {
        m_pTypeBox->setEnabled(false);
        m_pPredefinedList->setEnabled(false);
    }
    // One value per line: A and B become two lines and a trailing empty one, which OnOk drops when
    // it splits the text again.
    QString values;
    for (const QString& v : qAsConst(m_field.values)) {
        values += v + QStringLiteral("\r\n");
    }
    m_pValuesEdit->setPlainText(values);
    m_pIdEdit->setText(m_field.fieldId);
    if (takesCurrency(m_field.type)) {
        m_pCurrencyBox->setChecked(m_field.flags & 1);
    }
    const bool formula = m_field.type == CDataFile::etFormula;
    m_pFormulaButton->setVisible(formula);
    if (formula) {
        m_pFormulaButton->raise();
    }
}

// Applies the selected predefined entry to m_field and reloads the widgets from it.
void CTEFieldDlg::setFieldsData() {
    const int r = m_pPredefinedList->currentRow();
    // Row 0 is "Custom", so a row equal to the catalogue's size is still valid: 3 entries use rows
    // 1 to 3, read at r - 1.
    if (r < 0 || r > m_catalogue.size()) {
        return;
    }
    if (r > 0) {
        FieldCatalogue::applyEntry(m_catalogue.at(r - 1), m_field);
    }
    // With a locked ID no free one is looked up.
    if (!m_pIdEdit->isEnabled()) {
        initVal();
        return;
    }
    const QString candidate = r > 0 ? m_catalogue.at(r - 1).fieldId : m_field.fieldId;
    const QString id = FieldCatalogue::uniqueId(candidate, m_usedIds);
    // An empty result means no new ID was found, and fieldId then stays as it is.
    if (!id.isEmpty()) {
        m_field.fieldId = id;
    }
    initVal();
}

void CTEFieldDlg::OnFieldChanged() {
    // "Custom" and an empty selection leave the field as edited so far.
    if (m_pPredefinedList->currentRow() <= 0) {
        return;
    }
    setFieldsData();
    updateStyle();
}

// Restyles the caption preview from m_field, then has the sample and the controls brought up to
// date. Called after each change of style or type.
void CTEFieldDlg::updateStyle() {
    QColor color;
    color.setNamedColor(style("Title/Color"));
    const QString font = style("Title/Font");
    m_pPreviewLabel->setStyleSheet(CAppStyle::genStyleToItem(fontOf(font), color, 1.0, font.isEmpty()));
    OnItemTypeChanged(m_pTypeBox->currentIndex());
    m_pPreviewLabel->setAlignment(alignmentOf(style("Title/Align")));
}

// Ignores its argument and asks currentType, so it also works when no row is selected. The page
// item is a temporary one, used only to render the sample picture for the label.
void CTEFieldDlg::OnItemTypeChanged(int) {
    const int t = currentType();
    const QString font = style("Edit/Font");
    const QString colorName = style("Edit/Color");
    QColor color;
    color.setNamedColor(colorName);

    CTEPageItem item(this, m_pSettings, m_pDataFile, false);
    item.setAlignment(int(alignmentOf(style("Edit/Align"))));
    item.setStyleText(CAppStyle::genStyleToItem(fontOf(font), color, 1.0, font.isEmpty()));
    m_pEditFontButton->setEnabled(t != CDataFile::etImageList && t != CDataFile::etRating);
    m_pEditColorButton->setEnabled(t != CDataFile::etImageList);
    if (t == CDataFile::etRating) {
        item.setColor(color);
        item.setNoColor(colorName.isEmpty());
    }
    const bool tall = t == CDataFile::etImageList || t == CDataFile::etText || t == CDataFile::etTags ||
                      t == CDataFile::etAuthors;
    // Types that show several lines or pictures get a height of 145, the others one line of 24;
    // both fit the 212 x 150 sample label.
    item.resize(210, tall ? 145 : 24);
    item.setType(t);
    m_pSampleLabel->setPixmap(QPixmap::fromImage(item.sampleImage()));

    const bool values = t == CDataFile::etCategory || t == CDataFile::etFixedCategory;
    m_pValuesEdit->setEnabled(values);
    // Only the two category types have a value list. Switching to another type empties the edit,
    // and switching back does not bring the typed lines back.
    if (!values) {
        m_pValuesEdit->clear();
    }
    m_pFormulaButton->setVisible(t == CDataFile::etFormula);
    m_pEditAlignBox->setEnabled(takesEditAlignment(t));
    m_pCurrencyBox->setEnabled(takesCurrency(t));
    // Unchecked as well as disabled, so a mark set for a number does not reappear when the type is
    // switched to text and back.
    if (!takesCurrency(t)) {
        m_pCurrencyBox->setChecked(false);
    }
}

void CTEFieldDlg::OnCurrentAlignTitle(int val) {
    // Stored at once, since updateStyle reads the alignment from m_field and not from the box.
    m_field.properties[QStringLiteral("Title/Align")] = alignValue(val);
    updateStyle();
}

void CTEFieldDlg::OnCurrentAlignField(int val) {
    m_field.properties[QStringLiteral("Edit/Align")] = alignValue(val);
    updateStyle();
}

// Lets the user pick a font for the given style key, starting from the stored one or from Arial 12
// when none is set. The key is written only when the dialog ends with result 0, so a cancelled
// choice leaves an unset font unset.
void CTEFieldDlg::chooseFont(const QString& key) {
    auto* frame = new CTextDlgWin(m_pDataFile, m_pSettings, this);
    const QString stored = m_field.properties[key];
    QFont font = fontOf(stored);
    if (stored.isEmpty() || font.family().isEmpty()) {
        font = QFont(QStringLiteral("Arial"), 12);
    }
    frame->getContent()->SetFont(font);
    frame->getContent()->SetText(t("Example Text"));
    m_runDialog(frame);
    // The result and font are read before the frame is deleted.
    if (frame->getContent()->result == 0) {
        m_field.properties[key] = frame->getContent()->GetFont().toString();
    }
    delete frame;
    updateStyle();
}

void CTEFieldDlg::chooseColor(const QString& key) {
    auto* picker = new CColorDialog(m_pSettings, true, nullptr);
    QColor color;
    color.setNamedColor(m_field.properties[key]);
    picker->slotSetColor(color);
    picker->slotUpdate();
    m_runDialog(picker);
    // Closing the picker by its window leaves the cancel mark: no change.
    if (picker->fit != 255) {
        // QColor::name gives "#rrggbb" without alpha, so red 255, green 128, blue 0 is stored as
        // "#ff8000", which setNamedColor reads back.
        m_field.properties[key] = picker->color.name();
    }
    delete picker;
    updateStyle();
}

void CTEFieldDlg::onTitleFont() {
    chooseFont(QStringLiteral("Title/Font"));
}

void CTEFieldDlg::onEditFont() {
    chooseFont(QStringLiteral("Edit/Font"));
}

void CTEFieldDlg::onTitleColor() {
    chooseColor(QStringLiteral("Title/Color"));
}

void CTEFieldDlg::onEditColor() {
    chooseColor(QStringLiteral("Edit/Color"));
}

// A formula field keeps its formula as the first entry of values, so an empty list opens the
// editor empty.
void CTEFieldDlg::OnEditFormula() {
    const QString formula = m_field.values.isEmpty() ? QString() : m_field.values.first();
    auto* frame = new CFormulaDlgWin(m_pDataFile, m_pSettings, -1, this);
    CFormulaDlg* dlg = frame->m_pFormulaDlg;
    dlg->m_pFormulaEdit->setPlainText(formula);
    dlg->m_pSetDefaultButton->hide();
    dlg->m_pDefaultButton->hide();
    if (m_pTemplateFields) {
        dlg->updateFieldsList(*m_pTemplateFields);
    }
    m_runDialog(frame);
    // Accepting is 1 in this dialog, unlike the 0 of the font dialog and of this one. The list is
    // replaced as a whole; an emptied formula leaves one empty entry.
    if (dlg->m_nResult == 1) {
        m_field.values = QStringList{dlg->m_pFormulaEdit->toPlainText().trimmed()};
    }
    delete frame;
}

// Shared by the checks in OnOk, which return right after it: the dialog stays open with the focus
// on the field to correct.
void CTEFieldDlg::refuse(QWidget* focus, const char* message) {
    focus->setFocus();
    m_messageFunction(t("Error"), t(message));
}

// Checks caption first, then ID, and takes values and flags only once both are accepted. A refusal
// leaves m_nResult untouched.
void CTEFieldDlg::OnOk() {
    m_field.type = currentType();
    // Runs of white space shrink to one space before the cut, so "  My   title " becomes "My
    // title" and a caption of blanks only counts as empty.
    m_field.caption = m_pTitleEdit->text().simplified().left(kCaptionLength);
    if (m_field.caption.isEmpty()) {
        refuse(m_pTitleEdit, "Wrong name!");
        return;
    }
    if (m_pIdEdit->isEnabled()) {
        const QString typed = m_pIdEdit->text().toLower();
        bool number = false;
        typed.toInt(&number, 10);
        if (number) {
            refuse(m_pIdEdit, "ID should not be a number!");
            return;
        }
        QString id;
        // Keeps a to z and digits of the lower-cased text: "My-Field 2" becomes "myfield2".
        for (const QChar c : typed) {
            if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c.isDigit()) {
                id += c;
            }
        }
        id = id.left(kIdLength);
        if (id.isEmpty()) {
            refuse(m_pIdEdit, "Wrong ID!");
            return;
        }
        // Compared after filtering and cutting, so IDs that differ only beyond kIdLength
        // characters count as the same.
        if (m_usedIds.contains(id)) {
            refuse(m_pIdEdit, "ID already exists!");
            return;
        }
        m_field.fieldId = id;
    }
    // The values edit is empty for a formula, whose text OnEditFormula has already stored; reading
    // the edit here would wipe it.
    if (m_field.type != CDataFile::etFormula) {
        QStringList values;
        for (const QString& piece : m_pValuesEdit->toPlainText().split(QLatin1Char('\n'))) {
            if (!piece.isEmpty()) {
                values.append(piece.trimmed());
            }
        }
        m_field.values = values;
    }
    // Touches bit 0 only, so flags of 5 become 4 when the box is unchecked.
    if (takesCurrency(m_field.type)) {
        if (m_pCurrencyBox->isChecked()) {
            m_field.flags |= 1;
        } else {
            m_field.flags &= ~1;
        }
    }
    // Set before closing, so that the result is in place when the frame's modal run ends.
    m_nResult = 0;
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

// Nothing already written to m_field is rolled back; the -1 is what tells the caller to discard
// it.
void CTEFieldDlg::OnCancel() {
    m_nResult = -1;
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}
