// Construction, styling and painting of the checklist and cards wizard, its
// field lists, the selection and the page-size dialog.
#include "reports/CWizardContentList.h"

#include "database/CDataFile.h"
#include "reports/CPaperSizeDlg.h"
#include "reports/CPaperSizeDlgWin.h"
#include "reports/CWCLContainer.h"
#include "reports/CWCLContainerWidget.h"
#include "reports/CWCLItem.h"
#include "reports/ReportDialogs.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CTileColumn.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include "settings/ProgramText.h"

namespace {

const QString kOwner = QStringLiteral("CWizardContentList");

// The field types a report shows; Icon, Authors and the codes without a
// holder are not offered.
bool isOffered(int type) {
    switch (type) {
    case CDataFile::etNumber:
    case CDataFile::etInteger:
    case CDataFile::etDate:
    case CDataFile::etString:
    case CDataFile::etText:
    case CDataFile::etImageList:
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
    case CDataFile::etTags:
    case CDataFile::etRating:
    case CDataFile::etFormula:
    case CDataFile::etLocation:
    case CDataFile::etTime:
        return true;
    default:
        return false;
    }
}

// Indexed by ListIndex: "Field order" on the left, "Available fields" on the right.
const QRect kListRects[] = {QRect(15, 25, 180, 190), QRect(205, 25, 180, 190)};

} // namespace

CWizardContentList::CWizardContentList(CDataFile* dataFile, CAppSettings* settings, int mode, QWidget* parent)
    : QWidget(parent), mode(mode), settings(settings), dataFile(dataFile) {
    // The order matters: loadField puts tiles into the lists made by buildLists, and initStyle
    // styles the widgets made by buildControls. The two buttons are placed last because their
    // positions come from the widget's size, which initStyle requests through placeReportFrame. At
    // 580 wide, Cancel spans 200 to 280 and Ok starts at 300.
    buildLists();
    buildControls();
    pageWidth = 863.6;
    pageHeight = 1117.6;
    reportName = t("Untitled");
    loadField();
    initStyle();
    okButton->move(width() / 2 + 10, height() - 30);
    cancelButton->move(width() / 2 - 90, height() - 30);
}

void CWizardContentList::buildLists() {
    for (int i = 0; i < 2; ++i) {
        // Only "Field order" keeps drops, so dragging a chosen tile back to "Available fields"
        // removes it from the report.
        auto* list = new CWCLContainer(settings, kOwner, this, i == FieldOrder);
        list->setGeometry(kListRects[i]);
        containers << list;
        frameTileList(this, list, settings);
    }
    // Only this list reports clicks to the wizard, so a tile of "Available fields" does not become
    // currentItem this way.
    connect(containers.at(FieldOrder)->getWidget(), &CWCLContainerWidget::itemSel, this,
            &CWizardContentList::OnItemSelected);
}

void CWizardContentList::buildControls() {
    const bool cards = mode == 1;
    titleCombo = new AweasomeComboBox(false, kOwner, settings, this);
    titleCombo->setGeometry(400, 24, 170, 25);
    titleCombo->addItems({t("Hide"), t("Top"), t("Bottom")});
    // Connected after addItems on purpose: adding the first entry moves the index from -1 to 0 and
    // would call slotOnTitle while the check boxes are still null.
    connect(titleCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &CWizardContentList::slotOnTitle);

    // At least one column and row: the layout divides by both.
    columnsBox = new AweasomeSpinBox(kOwner, settings, this);
    columnsBox->setGeometry(400, 70, cards ? 80 : 170, 25);
    columnsBox->setRange(1, 10);
    columnsBox->setValue(2);
    // In checklist mode rowsBox stays null, so test it or the mode before use. layoutCombo and
    // imagesBox are created in both modes and merely hidden.
    if (cards) {
        rowsBox = new AweasomeSpinBox(kOwner, settings, this);
        rowsBox->setGeometry(490, 70, 80, 25);
        rowsBox->setRange(1, 20);
        rowsBox->setValue(5);
    }

    dateCheck = new AweasomeCheckBox(t("Date"), this);
    dateCheck->setGeometry(400, 103, 170, 25);
    pageNumbersCheck = new AweasomeCheckBox(t("Page Numbers"), this);
    pageNumbersCheck->setGeometry(400, 129, 170, 25);
    // Applies the initial "Hide" state by hand, since the combo's own index change came before the
    // connection.
    slotOnTitle(0);

    pageSettingsButton = new QPushButton(t("Page settings"), this);
    pageSettingsButton->setGeometry(400, 162, 170, 25);
    connect(pageSettingsButton, &QPushButton::clicked, this, &CWizardContentList::slotOnListSetting);

    lineHeightBox = new AweasomeSpinBox(kOwner, settings, this);
    lineHeightBox->setGeometry(400, 208, 170, 25);
    lineHeightBox->setRange(3, 10);
    lineHeightBox->setValue(cards ? 4 : 3);

    layoutCombo = new AweasomeComboBox(false, kOwner, settings, this);
    layoutCombo->setGeometry(400, 254, 170, 25);
    layoutCombo->addItems({t("Vertical"), t("Horizontal")});
    imagesBox = new AweasomeSpinBox(kOwner, settings, this);
    imagesBox->setGeometry(400, 300, 170, 25);
    imagesBox->setRange(1, 10);
    imagesBox->setValue(1);
    layoutCombo->setVisible(cards);
    imagesBox->setVisible(cards);

    okButton = new QPushButton(t("Ok"), this);
    okButton->resize(80, 20);
    connect(okButton, &QPushButton::clicked, this, &CWizardContentList::OnOk);
    cancelButton = new QPushButton(t("Cancel"), this);
    cancelButton->resize(80, 20);
    connect(cancelButton, &QPushButton::clicked, this, &CWizardContentList::OnExit);
}

// Makes a source tile for the field at that position of the database header; dataFile must be set
// and the index valid. The list's body becomes the parent and so owns the tile.
CWCLItem* CWizardContentList::newTile(int list, int field) {
    CWCLContainerWidget* body = containers.at(list)->getWidget();
    const CDataFile::sdtype& def = dataFile->doc.docHeader.at(field);
    auto* tile = new CWCLItem(settings, body);
    tile->fieldIndex = field;
    tile->text = def.caption;
    tile->fieldType = def.type;
    // The drag payload does not carry this flag, so a tile filled from one keeps its default of
    // false and can be moved about in "Field order".
    tile->keepOnDrag = true;
    tile->spare1 = 0;
    tile->spare2 = 1;
    tile->resize(body->tileSize);
    return tile;
}

void CWizardContentList::loadField() {
    if (!dataFile) {
        return;
    }
    CWCLContainerWidget* body = containers.at(AvailableFields)->getWidget();
    // i is the position in the header and not the row in the list. If field 1 is skipped, the tile
    // in row 1 carries fieldIndex 2, and that index is what identifies the field after a drag.
    for (int i = 0; i < dataFile->doc.docHeader.size(); ++i) {
        const int type = dataFile->doc.docHeader.at(i).type;
        if (!isOffered(type)) {
            continue;
        }
        if (mode == 1 && type == CDataFile::etImageList) {
            // Cards show pictures of their own (the Images box).
            imageField = i;
            continue;
        }
        // Tiles are appended without clearing the list first, so a second call would show each
        // field twice.
        body->items << newTile(AvailableFields, i);
    }
}

void CWizardContentList::initStyle() {
    CAppStyle* style = settings ? settings->style.get() : nullptr;
    if (style) {
        style->setWidgetStyle(this, DLG_TOOL, WT_DIALOG);
        style->setWidgetStyle(okButton, DLG_TOOL, WT_OK_BUTTON);
        style->setWidgetStyle(cancelButton, DLG_TOOL, WT_CANCEL_BUTTON);
        style->setWidgetStyle(pageSettingsButton, DLG_TOOL, WT_BUTTON);
        style->setWidgetStyle(dateCheck, DLG_TOOL, WT_CHECK_BOX);
        style->setWidgetStyle(pageNumbersCheck, DLG_TOOL, WT_CHECK_BOX);
    }
    for (AweasomeComboBox* combo : {titleCombo, layoutCombo}) {
        if (style) {
            style->setWidgetStyle(combo, DLG_TOOL, WT_COMBO);
        }
        // Runs with or without an application style, unlike the setWidgetStyle calls.
        combo->updateStyle();
        combo->setEnablePopupFix(true);
        combo->setPopupFixOption(3);
    }
    const QString title = mode == 1 ? t("Cards Wizard") : t("Checklist Wizard");
    hxreports::placeReportFrame(this, QSize(580, mode == 1 ? 385 : 285), title);
    for (CWCLContainer* list : qAsConst(containers)) {
        list->getWidget()->updateContainer();
    }
}

void CWizardContentList::slotOnTitle(int index) {
    // Index 0 is "Hide": without a title line there is no place for date and page numbers. The
    // boxes are only disabled and keep their check marks for when a title is chosen again.
    dateCheck->setEnabled(index != 0);
    pageNumbersCheck->setEnabled(index != 0);
}

// Keeps at most one tile selected across both lists. The pointer is only compared and never
// dereferenced, so null or a tile no longer listed simply clears the selection.
void CWizardContentList::OnItemSelected(void* tile) {
    currentItem = nullptr;
    CWCLItem* chosen = nullptr;
    for (CWCLContainer* list : qAsConst(containers)) {
        for (CWCLItem* item : qAsConst(list->getWidget()->items)) {
            // A null entry is the gap a drag has opened, not a tile.
            if (!item) {
                continue;
            }
            if (item == tile) {
                chosen = item;
            }
            if (item->selected) {
                item->selected = false;
                item->update();
            }
        }
    }
    if (chosen) {
        currentItem = chosen;
        chosen->selected = true;
        chosen->update();
    }
}

void CWizardContentList::slotOnListSetting() {
    auto* frame = new CPaperSizeDlgWin(settings, this, false, -5);
    CPaperSizeDlg* paper = frame->content;
    paper->m_pTitle->setText(reportName);
    // Converts report units to inches for the dialog: 863.6 / 101.6 shows as 8.50 and 1117.6 /
    // 101.6 as 11.00.
    paper->m_pWidth->setText(QString::number(pageWidth / 101.6, 'f', 2));
    paper->m_pHeight->setText(QString::number(pageHeight / 101.6, 'f', 2));
    paper->selPaperCombo();
    if (m_runner) {
        m_runner(frame);
    } else {
        frame->exec();
    }
    // Any other result leaves title and size as they were. The values have to be read before the
    // frame is deleted below.
    if (paper->m_nResult == 0) {
        reportName = paper->m_pTitle->text();
        // 4 * 25.4 is the same 101.6 units per inch as above, so 8.5 becomes 863.6 again.
        pageWidth = paper->m_dWidth * 4 * 25.4;
        pageHeight = paper->m_dHeight * 4 * 25.4;
    }
    delete frame;
}

void CWizardContentList::closeFrame() {
    // Closes the window around the wizard; without a parent nothing happens.
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

void CWizardContentList::OnExit() {
    // Set before closing, so a caller that reads result once the frame has ended sees the cancel.
    result = -1;
    closeFrame();
}

void CWizardContentList::showError(const QString& title, const QString& text) {
    if (m_info) {
        m_info(title, text);
    } else {
        CInfoDlgWin::showInfoMessageBox(title, text, settings, this);
    }
}

void CWizardContentList::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
    CAppStyle::setTextStyle(painter, DLG_TOOL);
    // The captions are painted, not labels, so their coordinates must follow the geometry in
    // buildControls and kListRects. "Columns" at y 51, for instance, belongs to the box at y 70;
    // moving one means moving the other.
    painter.drawText(QRect(20, 5, 160, 20), Qt::AlignCenter, t("Field order"));
    painter.drawText(QRect(205, 5, 160, 20), Qt::AlignCenter, t("Available fields"));
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    painter.drawText(QRect(400, 5, 150, 20), left, t("Title"));
    painter.drawText(QRect(400, 51, 150, 20), left, t("Columns"));
    painter.drawText(QRect(400, 189, 150, 20), left, t("Line Height"));
    // These three captions belong to controls that exist or show only in cards mode.
    if (mode == 1) {
        painter.drawText(QRect(490, 51, 150, 20), left, t("Rows"));
        painter.drawText(QRect(400, 235, 150, 20), left, t("Layout"));
        painter.drawText(QRect(400, 281, 150, 20), left, t("Images"));
    }
}

void CWizardContentList::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
}
