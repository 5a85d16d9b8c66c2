/*
 * Edits a collection's general settings on one page and its field captions on a second. The
 * constructor builds the controls, fills them from the open document and shows page one; from then
 * on changes live in the widgets alone. OnOk checks the name, then writes the document through
 * updateBaseFile and updateDataFromTable and closes the frame, while cancelling closes it with
 * nothing written. Field rows are matched to the document's header by position, so the code that
 * fills the table and the code that reads it back must skip the same fields.
 */
#include "structure/CDBStructureDlg.h"

#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "structure/CollectionIconSets.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomeTableWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/DialogFrame.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"

namespace {

const QString kOwner = QStringLiteral("CDBStructureDlg");
const QString kAuthorOrderKey = QStringLiteral("rew_author_name");
// Document types that change the dialog: books get the author order box, and both books and stamps
// get their own icon set.
constexpr int kStructureBooks = 100;
constexpr int kStructureStamps = 23;
// Side in pixels of an icon as imported and as requested when it is saved to the document.
constexpr int kStructureIconSide = 96;

// The sizes of the size list, in their order; the first is the default.
constexpr int kSizes[] = {4096, 320, 640, 800, 1024, 1280, 1600, 2048, 3072};

QPushButton* structurePlainButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Return must not press a button: the dialog ends only through a click.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

// The data file must not be null, as its document is read while the controls are built; the
// settings may be. createControls comes first because the later calls use the widget pointers
// without checking them.
CDBStructureDlg::CDBStructureDlg(CDataFile* file, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), m_pSettings(settings), m_pDataFile(file) {
    m_messageFunction = [this](const QString& title, const QString& text) {
        CInfoDlgWin::showInfoMessageBox(title, text, m_pSettings, this);
    };
    m_imageFileFunction = [](QWidget* owner, const QString& caption, const QString& filter) {
        return hxchooser::openFile(owner, caption, QString(), filter);
    };
    m_rescaleFunction = [this](const QString& folder, QSize size) {
        CStorage::limitationImageSize(folder, size, m_pSettings, this);
    };
    resize(kWidth, kHeight);
    createControls();
    m_pSizeCombo->setEnablePopupFix(true);
    m_pSizeCombo->setPopupFixOption(3);
    for (AweasomeComboBox* combo : {m_pPreviewImagesCombo, m_pPreviewQualityCombo}) {
        combo->setEnablePopupFix(true);
        combo->setPopupFixOption(8);
    }
    initStyle();
    placeButtons();
    fillSizeList();
    // The stored icon is row 0 and selected, so finishing without touching the list keeps the
    // collection's icon.
    m_pIconList->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(m_pDataFile->doc.icon)), QString()));
    m_pIconList->setCurrentRow(0);
    m_pNameEdit->setText(m_pDataFile->doc.docName);
    genTableList();
    // Ends on page one and settles which buttons show; until here Finish and Next are both
    // unhidden in the same place.
    OnStep1();
}

CDBStructureDlg::~CDBStructureDlg() = default;

bool CDBStructureDlg::isBooks() const {
    return m_pDataFile->doc.docType == kStructureBooks;
}

// The four navigation buttons belong to the dialog rather than to a page, so hiding a page leaves
// them alone and the step methods must switch them. Everything parented to a page appears and
// disappears with it.
void CDBStructureDlg::createControls() {
    m_pPage1 = new QWidget(this);
    m_pPage1->hide();
    m_pPage1->setGeometry(16, 10, 768, 620);
    // The page has to be transparent because its labels are painted on the dialog underneath, in
    // paintEvent.
    m_pPage1->setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; }"));
    m_pPage2 = new QWidget(this);
    m_pPage2->hide();
    m_pPage2->setGeometry(6, 10, 788, 560);
    m_pPage2->setStyleSheet(
        QStringLiteral("QWidget { background: transparent; border: none; } QMenu { background: white; }"));

    m_pFinishButton = structurePlainButton(t("Finish"), this);
    connect(m_pFinishButton, &QPushButton::clicked, this, &CDBStructureDlg::OnOk);
    m_pCancelButton = structurePlainButton(t("Cancel"), this);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CDBStructureDlg::OnCancel);
    m_pBackButton = structurePlainButton(t("Back"), this);
    m_pBackButton->hide();
    connect(m_pBackButton, &QPushButton::clicked, this, &CDBStructureDlg::OnStep1);
    m_pNextButton = structurePlainButton(t("Next"), this);
    connect(m_pNextButton, &QPushButton::clicked, this, &CDBStructureDlg::OnStep2);

    createPage1Controls();

    m_pFieldTable = new AweasomeTableWidget(m_pSettings, kOwner, m_pPage2);
    m_pFieldTable->setGeometry(10, 5, 670, 500);
    m_pTitleFieldCombo = new AweasomeComboBox(false, kOwner, m_pSettings, m_pPage1);
    m_pTitleFieldCombo->setGeometry(545, 550, 125, 20);
}

void CDBStructureDlg::createPage1Controls() {
    m_pNameEdit = new QLineEdit(m_pPage1);
    m_pNameEdit->setGeometry(0, 30, 450, 22);
    m_pSizeCombo = new AweasomeComboBox(false, kOwner, m_pSettings, m_pPage1);
    m_pSizeCombo->setGeometry(480, 30, 150, 22);

    // For books the author order box takes the left 250 pixels of this row, so the localize box
    // moves to 350; otherwise it starts at the left edge.
    const int localizeX = isBooks() ? 350 : 0;
    if (isBooks()) {
        m_pAuthorOrderCheck = new AweasomeCheckBox(t("Change first name to last name"), m_pPage1);
        m_pAuthorOrderCheck->setGeometry(0, 520, 250, 22);
        // Properties are texts: only "true" ticks the box, and a missing key reads as empty and
        // leaves it clear.
        m_pAuthorOrderCheck->setChecked(m_pDataFile->doc.docProperties.value(kAuthorOrderKey) ==
                                        QLatin1String("true"));
    }
    m_pLocalizeCheck = new AweasomeCheckBox(t("Localize to Current Language ?"), m_pPage1);
    m_pLocalizeCheck->setGeometry(localizeX, 520, 250, 22);
    connect(m_pLocalizeCheck, &QCheckBox::toggled, this, &CDBStructureDlg::OnCurLang);
    const QString language = m_pSettings ? m_pSettings->language : QString();
    const bool localized = m_pDataFile->doc.docProperties.value(QStringLiteral("localized")) == QLatin1String("true");
    // Offered only when a language other than English is set and the document is not already
    // marked as localized.
    m_pLocalizeCheck->setVisible(!language.isEmpty() && language != QLatin1String("English") && !localized);

    m_pPreviewImagesCombo = new AweasomeComboBox(false, kOwner, m_pSettings, m_pPage1);
    m_pPreviewImagesCombo->setGeometry(620, 490, 50, 22);
    m_pPreviewImagesCombo->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // A stored count outside 1..3 leaves the list without a current entry.
    m_pPreviewImagesCombo->setCurrentIndex(int(m_pDataFile->doc.thumbCount) - 1 <= 2
                                               ? int(m_pDataFile->doc.thumbCount) - 1
                                               : -1);
    m_pPreviewQualityCombo = new AweasomeComboBox(false, kOwner, m_pSettings, m_pPage1);
    m_pPreviewQualityCombo->setGeometry(590, 520, 80, 22);
    m_pPreviewQualityCombo->addItem(t("Low"), QSize(256, 256));
    m_pPreviewQualityCombo->addItem(t("Medium"), QSize(384, 384));
    m_pPreviewQualityCombo->addItem(t("High"), QSize(512, 512));
    // The stored quality counts from 1 and the list from 0: 2 selects index 1, the 384 x 384
    // entry. A value above 3 selects nothing.
    m_pPreviewQualityCombo->setCurrentIndex(int(m_pDataFile->doc.previewQuality) - 1 <= 2
                                                ? int(m_pDataFile->doc.previewQuality) - 1
                                                : -1);

    m_pIconList = new AweasomeListWidget(m_pSettings, kOwner, m_pPage1);
    m_pIconList->setGeometry(0, 80, 668, 400);
    m_pIconList->setViewMode(QListView::IconMode);
    m_pIconList->setIconSize(QSize(128, 128));
    m_pIconList->setFlow(QListView::LeftToRight);
    m_pIconList->setWrapping(true);
    // Static keeps the icons from being dragged about, so the list serves purely for picking one.
    m_pIconList->setMovement(QListView::Static);
    m_pIconList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pIconList->setSpacing(2);
    m_pCustomIconButton = structurePlainButton(t("Custom Icon"), m_pPage1);
    m_pCustomIconButton->setGeometry(0, 490, 180, 20);
    connect(m_pCustomIconButton, &QPushButton::clicked, this, &CDBStructureDlg::OnCustomIcon);
    m_pShowAllButton = structurePlainButton(t("Show All"), m_pPage1);
    m_pShowAllButton->setGeometry(200, 490, 100, 20);
    connect(m_pShowAllButton, &QPushButton::clicked, this, &CDBStructureDlg::OnShowAll);
}

// Each entry carries its QSize as item data, which updateBaseFile reads back, so the visible text
// is never parsed.
void CDBStructureDlg::fillSizeList() {
    const QSize stored = m_pDataFile->doc.maxImageSize;
    int current = -1;
    for (int n : kSizes) {
        if (current < 0 && stored == QSize(n, n)) {
            // The count before the entry is added is the index it will get: for a stored 800 x 800
            // three entries are already there, so current becomes 3.
            current = m_pSizeCombo->count();
        }
        m_pSizeCombo->addItem(QString::number(n) + QLatin1Char('x') + QString::number(n), QSize(n, n));
    }
    // A size that is none of the nine (an unset -1 x -1) shows the first.
    m_pSizeCombo->setCurrentIndex(qMax(0, current));
}

// Finish and Next share one rectangle, so at most one of them may be visible; OnStep1, OnStep2 and
// OnCurLang keep to that.
void CDBStructureDlg::placeButtons() {
    const int w = kWidth;
    const int h = kHeight;
    m_pFinishButton->setGeometry(w / 2 + 50, h - 30, 80, 20);
    m_pNextButton->setGeometry(w / 2 + 50, h - 30, 80, 20);
    m_pBackButton->setGeometry(w / 2 - 40, h - 30, 80, 20);
    m_pCancelButton->setGeometry(w / 2 - 135, h - 30, 80, 20);
}

// Only the themed part depends on the settings. The table's sheet, the combo updates and the size
// are applied in any case, and the frame is placed only if there is a parent.
void CDBStructureDlg::initStyle() {
    if (m_pSettings && m_pSettings->style) {
        const CAppStyle& style = *m_pSettings->style;
        style.setWidgetStyle(this, DLG_STRUCTURE, WT_DIALOG);
        for (QPushButton* b : {m_pFinishButton, m_pBackButton, m_pNextButton}) {
            style.setWidgetStyle(b, DLG_STRUCTURE, WT_OK_BUTTON);
        }
        style.setWidgetStyle(m_pCancelButton, DLG_STRUCTURE, WT_CANCEL_BUTTON);
        style.setWidgetStyle(m_pCustomIconButton, DLG_STRUCTURE, WT_BUTTON);
        style.setWidgetStyle(m_pShowAllButton, DLG_STRUCTURE, WT_BUTTON);
        style.setWidgetStyle(m_pNameEdit, DLG_STRUCTURE, WT_EDIT);
        for (AweasomeComboBox* c : {m_pSizeCombo, m_pPreviewImagesCombo, m_pPreviewQualityCombo, m_pTitleFieldCombo}) {
            style.setWidgetStyle(c, DLG_STRUCTURE, WT_COMBO);
        }
        style.setWidgetStyle(m_pIconList, DLG_STRUCTURE, WT_LIST_VIEW);
    }
    // The cell editor inherits this sheet.
    m_pFieldTable->setStyleSheet(QStringLiteral("QLineEdit { color: black; background-color: white; }"));
    for (AweasomeComboBox* c : {m_pSizeCombo, m_pPreviewImagesCombo, m_pPreviewQualityCombo, m_pTitleFieldCombo}) {
        c->updateStyle();
    }
    resize(kWidth, kHeight);
    QWidget* frame = parentWidget();
    if (!frame) {
        return;
    }
    dialogframe::place(frame, t("Database Settings"), kWidth, kHeight);
}

// Draws the captions of page one directly on the dialog. They are not child widgets, so hiding the
// page does not remove them; the visibility check here and the update() calls in the step methods
// do.
void CDBStructureDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_pSettings && m_pSettings->style) {
        m_pSettings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
    if (!m_pPage1 || !m_pPage1->isVisible()) {
        return;
    }
    CAppStyle::setTextStyle(painter, DLG_NEW_DATABASE);
    // Label positions are relative to the page, so its offset is added: with the page at (16, 10),
    // "Max Image Size" at (480, 10) is drawn at (496, 20), above the size list.
    const QPoint at = m_pPage1->pos();
    const auto label = [&](int x, int y, int w, Qt::Alignment align, const char* text) {
        painter.drawText(QRect(at.x() + x, at.y() + y, w, 20), int(align | Qt::AlignVCenter), t(text));
    };
    label(0, 10, width(), Qt::AlignLeft, "Collection Name");
    label(480, 10, width(), Qt::AlignLeft, "Max Image Size");
    label(410, 490, 200, Qt::AlignRight, "Images for preview:");
    label(385, 520, 200, Qt::AlignRight, "Preview quality:");
    label(342, 550, 200, Qt::AlignRight, "Title field:");
    label(0, 60, width(), Qt::AlignLeft, "Choose Icon");
}

void CDBStructureDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ASProcessResizeEvent(this, event);
}

// Rebuilds the table from nothing, so it can be called again. The header labels must be set after
// clear(), which removes them too.
void CDBStructureDlg::genTableList() {
    m_pFieldTable->setColumnCount(3);
    m_pFieldTable->clear();
    m_pFieldTable->setRowCount(0);
    m_pFieldTable->setColumnWidth(0, 120);
    m_pFieldTable->setColumnWidth(1, 380);
    m_pFieldTable->setColumnWidth(2, 120);
    m_pFieldTable->setHorizontalHeaderLabels({t("ID"), t("Name"), t("Type")});
    m_pFieldTable->clearSelection();
    const Qt::ItemFlags fixed = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (const CDataFile::sdtype& field : qAsConst(m_pDataFile->doc.docHeader)) {
        // Fields on page 0 get no row, so row numbers differ from header indexes: with pages 0, 1,
        // 0, 2 the rows 0 and 1 stand for fields 1 and 3. updateDataFromTable repeats this test to
        // find the way back.
        if (field.page == 0) {
            continue;
        }
        const int row = m_pFieldTable->rowCount();
        m_pFieldTable->insertRow(row);
        auto* id = new QTableWidgetItem(field.fieldId);
        id->setFlags(fixed);
        auto* caption = new QTableWidgetItem(field.caption);
        // Only the caption can be edited; the ID and type cells are there for reading.
        caption->setFlags(fixed | Qt::ItemIsEditable);
        auto* type = new QTableWidgetItem(CDataFile::dtypeName(CDataFile::EntryTypes(field.type)));
        type->setFlags(fixed);
        m_pFieldTable->setItem(row, 0, id);
        m_pFieldTable->setItem(row, 1, caption);
        m_pFieldTable->setItem(row, 2, type);
    }
}

void CDBStructureDlg::OnStep1() {
    m_pPage1->show();
    m_pPage2->hide();
    m_pNextButton->show();
    m_pBackButton->hide();
    m_pFinishButton->hide();
    update();
}

// Only swaps visibility. Nothing is saved between the steps, so going back and forth keeps all
// inputs.
void CDBStructureDlg::OnStep2() {
    m_pPage1->hide();
    m_pPage2->show();
    m_pNextButton->hide();
    m_pBackButton->show();
    m_pFinishButton->show();
    update();
}

// With localizing ticked, page one becomes the last step: Finish takes the place of Next and the
// caption page is passed over. Clearing the box brings Next back.
void CDBStructureDlg::OnCurLang(bool isChecked) {
    m_pNextButton->setVisible(!isChecked);
    m_pFinishButton->setVisible(isChecked);
}

void CDBStructureDlg::OnCustomIcon() {
    const QString filter = t("Image Files") + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp)");
    const QString path = m_imageFileFunction(this, t("Open Image"), filter);
    // A cancelled dialog returns an empty path, and one of up to four characters is treated alike.
    // A file that cannot be decoded is also dropped without a message, leaving the list as it was.
    if (path.size() <= 4) {
        return;
    }
    const QImage image(path);
    if (image.isNull()) {
        return;
    }
    // The picture is stretched to a square without keeping its proportions: 400 x 200 becomes 96 x
    // 96.
    const QImage icon = image.scaled(kStructureIconSide, kStructureIconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(icon)), QString());
    m_pIconList->addItem(item);
    // Selecting the new item matters, since updateBaseFile saves whichever icon is current.
    m_pIconList->setCurrentItem(item);
}

// Replaces the list with the icon set for the document's type. clear() deletes the old items,
// including icons added by OnCustomIcon, so the stored icon is put back first and selected again.
// The button is then disabled, so the set is loaded once per dialog.
void CDBStructureDlg::OnShowAll() {
    const int kind = m_pDataFile->doc.docType;
    const QStringList names = kind == kStructureStamps  ? CollectionIconSets::stampsList()
                              : kind == kStructureBooks ? CollectionIconSets::booksList()
                                               : CollectionIconSets::generalList();
    m_pIconList->clear();
    m_pIconList->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(m_pDataFile->doc.icon)), QString()));
    CollectionIconSets::appendIcons(m_pIconList, m_pSettings ? m_pSettings->imagesPath : QString(), names,
                                    [](int n) { return QStringLiteral("Custom ") + QString::number(n); });
    m_pIconList->setCurrentRow(0);
    m_pShowAllButton->setEnabled(false);
}

void CDBStructureDlg::OnOk() {
    // The name is checked before anything is written, so a refused name
    // keeps the dialog open with every input as it was.
    if (m_pNameEdit->text().remove(QLatin1Char(' ')).isEmpty()) {
        m_messageFunction(t("Error"), t("Wrong collection name!"));
        return;
    }
    m_nResult = 0;
    QMap<QString, QString>& properties = m_pDataFile->doc.docProperties;
    // The author order box is created only for books, so its pointer may be used only under this
    // same test.
    if (isBooks()) {
        const bool had = properties.contains(kAuthorOrderKey);
        const QString before = properties.value(kAuthorOrderKey);
        const QString now = m_pAuthorOrderCheck->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
        properties.insert(kAuthorOrderKey, now);
        // A key that was missing counts as a change even if the box stays clear: the property goes
        // from absent to "false" and the flag is set. If "false" was already stored, it stays
        // unset.
        m_bAuthorOrderChanged = !had || before != now;
    }
    // The result can be ignored here because the same name test has just passed. Both writes come
    // before the frame closes.
    updateBaseFile();
    updateDataFromTable();
    closeFrame();
}

// Checks the name itself too, so a direct call with a blank name returns false before the document
// is touched.
bool CDBStructureDlg::updateBaseFile() {
    const QString name = m_pNameEdit->text();
    // remove() changes the string it is called on, so the test works on a copy: "My Coins" is
    // checked as "MyCoins" but stored with its space.
    if (QString(name).remove(QLatin1Char(' ')).isEmpty()) {
        m_messageFunction(t("Error"), t("Wrong collection name!"));
        return false;
    }
    if (QListWidgetItem* current = m_pIconList->currentItem()) {
        m_pDataFile->doc.icon = current->icon().pixmap(QSize(kStructureIconSide, kStructureIconSide), QIcon::Normal).toImage();
    }
    // With no current entry the document keeps its size limit and the stored images are not
    // rescaled.
    if (m_pSizeCombo->currentIndex() >= 0) {
        const QSize size = m_pSizeCombo->currentData().toSize();
        m_pDataFile->doc.maxImageSize = size;
        IImageStore* store = m_pDataFile->storage;
        // A document may have no image store; the new limit is then recorded in the document
        // alone.
        if (store) {
            store->setMaxImageSize(size);
            // Every accepted Finish brings the stored images within the size.
            m_rescaleFunction(store->getDocFolder(), size);
        }
    }
    m_pDataFile->doc.docName = name;
    return true;
}

// Walks the header in the order genTableList used and copies the captions back. The row advances
// only for fields that have one, so the table's rows must not be reordered or removed in between.
void CDBStructureDlg::updateDataFromTable() {
    int row = 0;
    for (CDataFile::sdtype& field : m_pDataFile->doc.docHeader) {
        if (field.page == 0) {
            continue;
        }
        // If the table has fewer rows than there are fields to show, the remaining fields keep
        // their captions.
        if (row >= m_pFieldTable->rowCount()) {
            break;
        }
        if (QTableWidgetItem* cell = m_pFieldTable->item(row, 1)) {
            field.caption = cell->text();
        }
        ++row;
    }
}

// The parent widget is the window to close; without a parent this does nothing, and the dialog's
// own widget stays open.
void CDBStructureDlg::closeFrame() {
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

// Nothing needs undoing, because the name, size, icon and captions reach the document only through
// OnOk.
void CDBStructureDlg::OnCancel() {
    closeFrame();
}

void CDBStructureDlg::OnExit() {
    closeFrame();
}
