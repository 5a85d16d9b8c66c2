/*
 * Builds the template editor's window and turns one form page of the working field list into a
 * caption and an editor item per field on the canvas. The constructor copies the database's fields
 * and pages. init() then fills the page box, whose index change starts the building of a page, and
 * the field list. setPageData() packs the places of the items on show back into m_fields before it
 * replaces them, so m_fields is current for the shown page only after applyItems(). The canvas
 * items and the field list both lead back to m_fields, items by field id and list rows by a stored
 * index.
 */
#include "structure/CTmplEditor.h"

#include "entry/FieldGrid.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "structure/CTEPageItem.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/DialogFrame.h"
#include "widgets/IconEngine.h"
#include "widgets/ScrollArea.h"

#include <QAction>
#include <QActionGroup>
#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QListWidgetItem>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include "settings/ProgramText.h"

namespace {

// 256 cells of 8 pixels each way, so that a cell's column and its row each fit the 8 bits they
// have in a packed place.
constexpr int kPageSize = 2048;
constexpr int kPanelWidth = 160;
constexpr int kPanelHeight = 560;
constexpr int kFieldListWidth = 150;
// Equals Qt::UserRole, the first role free for own data. It holds a row's index in m_fields, or -1
// for the empty row.
constexpr int kIndexRole = 256;
const char* const kStyleName = "CTmplEditor";

// The comparison is case-sensitive. Anything else, the empty string of an unset property included,
// gives 0, which carries no alignment flag.
int alignmentCodeOf(const QString& value) {
    if (value == QLatin1String("left")) {
        return Qt::AlignLeft;
    }
    if (value == QLatin1String("right")) {
        return Qt::AlignRight;
    }
    if (value == QLatin1String("center")) {
        return Qt::AlignHCenter;
    }
    return 0;
}

// An empty value keeps the application's default font, which is what a default-constructed QFont
// stands for.
QFont editorFontOf(const QString& value) {
    QFont font;
    if (!value.isEmpty()) {
        font.fromString(value);
    }
    return font;
}

// Inside a QDialog push buttons are auto-default, so Enter could press one of them. Both flags are
// cleared to prevent that.
QPushButton* editorPlainButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

// The far edges are exclusive: with x1 = 0 and w1 = 16, a rectangle at x2 = 16 only touches, as 16
// < 16 is false. The unit is up to the caller, as long as both rectangles use the same one.
bool rectIntersects(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2) {
    return w1 > 0 && h1 > 0 && w2 > 0 && h2 > 0 && x2 < x1 + w1 && x1 < x2 + w2 && y1 < y2 + h2 && y2 < y1 + h1;
}

CTEPage::CTEPage(QWidget* parent) : QWidget(parent) {}

void CTEPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(QColor(180, 180, 180), 1));
    // Rounded down to a whole cell, so the lines end on the last grid line: a width of 100 gives
    // 96.
    const int right = (width() / 8) * 8;
    const int bottom = (height() / 8) * 8;
    for (int x = 0; x <= right; x += 8) {
        painter.drawLine(x, 0, x, bottom);
    }
    for (int y = 0; y <= bottom; y += 8) {
        painter.drawLine(0, y, right, y);
    }
}

// Without a data file the lists stay empty. createControls() must come before initStyle() and
// placeControls(), which use the controls unchecked. placeControls() is called here because Qt
// puts off the resize event of a hidden widget until it is shown.
CTmplEditor::CTmplEditor(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), m_pDataFile(dataFile), m_pSettings(settings) {
    if (m_pDataFile) {
        m_fields = m_pDataFile->doc.docHeader;
        m_pages = m_pDataFile->doc.forms;
    }
    // Authors (13) is never offered: only an existing Authors field keeps it.
    m_offeredTypes = {CDataFile::etNumber,   CDataFile::etInteger,       CDataFile::etDate,
                      CDataFile::etString,   CDataFile::etText,          CDataFile::etCategory,
                      CDataFile::etFixedCategory, CDataFile::etTags,     CDataFile::etRating,
                      CDataFile::etLocation, CDataFile::etTime,          CDataFile::etFormula,
                      CDataFile::etImageList};
    m_askFunction = [this](const QString& title, const QString& text) {
        return CInfoDlgWin::showAskMessageBox(title, text, m_pSettings, this);
    };
    m_runDialog = [](QDialog* dialog) { dialog->exec(); };
    // With tracking on, move events arrive while no button is held as well.
    setMouseTracking(true);
    setAcceptDrops(true);
    createControls();
    initStyle();

    setWindowTitle(t("Template Editor"));
    resize(kWidth, kHeight);
    placeControls();
    QWidget* frame = parentWidget();
    if (!frame) {
        return;
    }
    dialogframe::place(frame, t("Template Editor"), kWidth, kHeight);
}

// Runs before QWidget's destructor deletes the children. An item deleted here leaves its parent
// page's child list, so it is not deleted a second time.
CTmplEditor::~CTmplEditor() {
    qDeleteAll(m_items);
    m_items.clear();
}

// Only creates, connects and lays out the panel, whose fixed coordinates fit its 160 x 560 pixels:
// the last button row ends at 535 + 22 = 557. Ok, Cancel and the two scroll areas get their places
// from placeControls().
void CTmplEditor::createControls() {
    m_pOkButton = editorPlainButton(t("Ok"), this);
    m_pOkButton->setProperty("theUpperCase2", true);
    connect(m_pOkButton, &QPushButton::clicked, this, &CTmplEditor::OnOk);
    m_pCancelButton = editorPlainButton(t("Cancel"), this);
    m_pCancelButton->setProperty("theUpperCase2", true);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CTmplEditor::OnCancel);

    const QString style = QString::fromLatin1(kStyleName);
    m_pCanvasArea = new ScrollArea(m_pSettings, style, this);
    ScrollArea::setScrollBarStylesheet(m_pCanvasArea, m_pSettings, style + QStringLiteral(" QScrollArea"));
    m_pPage = new CTEPage;
    // addPageItems() derives the items' maximum sizes from this size, so it has to be set before a
    // page is built.
    m_pPage->resize(kPageSize, kPageSize);
    m_pCanvasArea->setWidget(m_pPage);

    m_pPanelArea = new ScrollArea(m_pSettings, style, this);
    m_pPanel = new QWidget;
    m_pPanel->resize(kPanelWidth, kPanelHeight);
    m_pPanelArea->setWidget(m_pPanel);
    m_pPanelArea->resize(m_pPanel->size());

    m_pPagesLabel = new QLabel(t("Pages:"), m_pPanel);
    m_pPageBox = new AweasomeComboBox(false, style, m_pSettings, m_pPanel);
    m_pPageBox->setEditable(false);
    m_pPageBox->setEnablePopupFix(true);
    m_pPageBox->setPopupFixOption(3);
    // QComboBox in Qt 5 has this signal with an int and with a QString; QOverload picks the index.
    connect(m_pPageBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CTmplEditor::OnPageChanged);

    m_pFieldsLabel = new QLabel(t("Fields:"), m_pPanel);
    m_pFieldList = new AweasomeListWidget(m_pSettings, style, m_pPanel);
    m_pFieldList->setMovement(QListView::Static);
    m_pFieldList->setFlow(QListView::TopToBottom);
    m_pFieldList->setViewMode(QListView::ListMode);
    m_pFieldList->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_pFieldList, &QListWidget::itemSelectionChanged, this, &CTmplEditor::OnFieldChanged);
    connect(m_pFieldList, &QListWidget::itemDoubleClicked, this, &CTmplEditor::OnFieldDoubleClicked);

    createPanelButtons();
    createContextMenu();

    m_pPagesLabel->setGeometry(5, 5, 150, 20);
    m_pPageBox->setGeometry(5, 25, 150, 25);
    m_pEditPageButton->setGeometry(5, 60, 60, 22);
    m_pAddPageButton->setGeometry(70, 60, 30, 22);
    m_pDelPageButton->setGeometry(120, 60, 30, 22);
    m_pFieldsLabel->setGeometry(5, 95, 150, 20);
    m_pFieldList->setGeometry(5, 115, kFieldListWidth, 410);
    m_pEditFieldButton->setGeometry(5, 535, 60, 22);
    m_pAddFieldButton->setGeometry(70, 535, 30, 22);
    m_pDelFieldButton->setGeometry(120, 535, 30, 22);
}

void CTmplEditor::createPanelButtons() {
    // The property marks the glyph buttons, those for adding as well as deleting, for the extra
    // padding rule in initStyle().
    const auto glyphButton = [this](int glyph, const char* tip) {
        QPushButton* button = editorPlainButton(IconEngine::text(glyph), m_pPanel);
        button->setFont(IconEngine::getFont(false));
        button->setToolTip(t(tip));
        button->setProperty("butDelPage_", true);
        return button;
    };
    m_pEditPageButton = editorPlainButton(t("Edit"), m_pPanel);
    connect(m_pEditPageButton, &QPushButton::clicked, this, &CTmplEditor::OnEditPage);
    m_pAddPageButton = glyphButton(0xF067, "Add");
    connect(m_pAddPageButton, &QPushButton::clicked, this, &CTmplEditor::OnAddPage);
    m_pDelPageButton = glyphButton(0xF068, "Delete");
    connect(m_pDelPageButton, &QPushButton::clicked, this, &CTmplEditor::OnDelPage);
    m_pEditFieldButton = editorPlainButton(t("Edit"), m_pPanel);
    connect(m_pEditFieldButton, &QPushButton::clicked, this, &CTmplEditor::OnEditField);
    m_pAddFieldButton = glyphButton(0xF067, "Add");
    connect(m_pAddFieldButton, &QPushButton::clicked, this, &CTmplEditor::OnAddField);
    m_pDelFieldButton = glyphButton(0xF068, "Delete");
    connect(m_pDelFieldButton, &QPushButton::clicked, this, &CTmplEditor::OnDelField);
}

// Delete and Edit run the same slots as the panel's buttons, so a change to those slots affects
// both ways in. The group is exclusive, so of its checkable actions at most one is checked.
void CTmplEditor::createContextMenu() {
    m_pContextMenu = new QMenu(this);
    connect(m_pContextMenu->addAction(t("Delete")), &QAction::triggered, this, &CTmplEditor::OnDelField);
    connect(m_pContextMenu->addAction(t("Edit")), &QAction::triggered, this, &CTmplEditor::OnEditField);
    connect(m_pContextMenu->addAction(t("Copy")), &QAction::triggered, this, &CTmplEditor::OnCopyField);
    m_pContextMenu->addSeparator();
    m_pPagesMenu = m_pContextMenu->addMenu(t("Move to page"));
    m_pPagesGroup = new QActionGroup(this);
    m_pPagesGroup->setExclusive(true);
}

// Needs the controls and the glyph buttons' property in place. Without settings or a style it
// leaves the widgets as they are.
void CTmplEditor::initStyle() {
    if (!m_pSettings || !m_pSettings->style) {
        return;
    }
    const CAppStyle& style = *m_pSettings->style;
    style.setWidgetStyle(this, DLG_EDITOR, WT_DIALOG);
    style.setWidgetStyle(m_pOkButton, DLG_EDITOR, WT_BUTTON);
    style.setWidgetStyle(m_pCancelButton, DLG_EDITOR, WT_BUTTON);
    style.setWidgetStyle(m_pPageBox, DLG_EDITOR, WT_COMBO);
    m_pPageBox->updateStyle();
    style.setWidgetStyle(m_pFieldList, DLG_EDITOR, WT_LIST);
    style.setWidgetStyle(m_pPagesLabel, DLG_EDITOR, WT_LABEL);
    style.setWidgetStyle(m_pFieldsLabel, DLG_EDITOR, WT_LABEL);
    for (QPushButton* button : {m_pEditPageButton, m_pAddPageButton, m_pDelPageButton, m_pEditFieldButton,
                                m_pAddFieldButton, m_pDelFieldButton}) {
        style.setWidgetStyle(button, DLG_EDITOR, WT_BUTTON);
        if (button->property("butDelPage_").toBool()) {
            // Appended to the current sheet, because setStyleSheet() replaces the whole text and
            // would drop the rules already there.
            button->setStyleSheet(button->styleSheet() +
                                  QStringLiteral("QPushButton[butDelPage_=true] { padding-top: -1px;  }"));
        }
    }
}

// At 850 x 595 the canvas gets 670 x 560 pixels at x = 10, and the panel starts at x = 690. Ok and
// Cancel stand in the strip below the canvas, 20 pixels apart around the middle.
void CTmplEditor::placeControls() {
    const int w = width();
    const int h = height();
    m_pOkButton->setGeometry(w / 2 + 10, h - 30, 80, 20);
    m_pCancelButton->setGeometry(w / 2 - 90, h - 30, 80, 20);
    // The canvas height is read off the Cancel button, so the button must have its geometry by
    // now: 595 - 20 - 15 = 560. The 35 added for the panel undoes that subtraction, which gives
    // the panel the full height.
    const int canvasW = w - kFieldListWidth - 30;
    const int canvasH = h - m_pCancelButton->height() - 15;
    m_pPanelArea->move(w - kPanelWidth, 0);
    m_pCanvasArea->setGeometry(10, 0, canvasW, canvasH);
    m_pPanelArea->resize(kPanelWidth, canvasH + 35);
}

void CTmplEditor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_pSettings && m_pSettings->style) {
        m_pSettings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
}

// width() and height() already hold the new size here, so placeControls() needs no argument.
void CTmplEditor::resizeEvent(QResizeEvent* event) {
    qDebug() << "CTmplEditor::resizeEvent" << event->size();
    ASProcessResizeEvent(this, event);
    QWidget::resizeEvent(event);
    placeControls();
}

void CTmplEditor::init() {
    updatePagesList();
    updateFields();
}

// Signals are blocked while filling, because the first entry added to an empty combo box becomes
// the current one and would report a change halfway. The blocker ends with its scope, so the index
// changes after it are reported. With no pages the index stays at -1.
void CTmplEditor::updatePagesList() {
    {
        const QSignalBlocker block(m_pPageBox);
        m_pPageBox->clear();
        for (const CDataFile::sForm& page : qAsConst(m_pages)) {
            m_pPageBox->addItem(page.name);
        }
    }
    // Set apart from the filling, so that the first page is built even when
    // the box was already on entry 0.
    m_pPageBox->setCurrentIndex(-1);
    m_pPageBox->setCurrentIndex(0);
    updateStates();
    OnLoadPagesMenuList();
}

// Row 0 is the empty row that stands for no field. Icon fields get no row, so a row number cannot
// be turned into a field index: with A, an icon field and B, row 1 is index 0 and row 2 is index
// 2. Read kIndexRole instead. Signals are blocked so that refilling does not count as the user
// choosing a field.
void CTmplEditor::updateFields() {
    const QSignalBlocker block(m_pFieldList);
    m_pFieldList->clear();
    auto* empty = new QListWidgetItem(QString(), m_pFieldList);
    empty->setData(kIndexRole, -1);
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).type == CDataFile::etIcon) {
            continue;
        }
        auto* row = new QListWidgetItem(m_fields.at(i).caption, m_pFieldList);
        row->setData(kIndexRole, i);
    }
}

// The guard makes a second call for the same page do nothing, so a caller that changed m_fields
// has to reset m_nBuiltPage to get a rebuild. Even then the items on show are packed first and
// overwrite any place or size written to their fields meanwhile.
void CTmplEditor::setPageData(int index) {
    if (index < 0) {
        index = m_pPageBox->currentIndex();
    }
    if (index == m_nBuiltPage) {
        return;
    }
    m_nBuiltPage = index;
    // Must come before the deletion, or the moves made on the old page are lost. It finds fields
    // by id, so the new m_nBuiltPage does not disturb it, and an item whose field is gone changes
    // nothing.
    applyItems();
    qDeleteAll(m_items);
    m_items.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        // Fields count pages from 1 and the page box from 0: index 0 shows the fields with page 1.
        if (m_fields.at(i).page == index + 1 && m_fields.at(i).type != CDataFile::etIcon) {
            addPageItems(i);
        }
    }
}

// Adds the caption first and the editor second, so after a build the shown field number k has
// items 2k and 2k + 1. A property that is not set reads as an empty string and leads to the
// default font, no alignment flag and an invalid colour.
void CTmplEditor::addPageItems(int fieldIndex) {
    const CDataFile::sdtype& def = m_fields.at(fieldIndex);
    const auto prop = [&def](const char* key) { return def.properties.value(QString::fromLatin1(key)); };

    auto* caption = new CTEPageItem(m_pPage, m_pSettings, m_pDataFile, true);
    QColor captionColor;
    captionColor.setNamedColor(prop("Title/Color"));
    caption->setStyleSheet(
        CAppStyle::genStyleToItem(editorFontOf(prop("Title/Font")), captionColor, 1.0, prop("Title/Font").isEmpty()));
    caption->setAlignment(alignmentCodeOf(prop("Title/Align")));
    caption->setCaption(def.caption);
    caption->setFieldId(def.fieldId);
    caption->move(FieldGrid::unpackPoint(def.captionPos));
    caption->resize(FieldGrid::unpackSize(def.captionSize));
    // The limits follow the stored size, and Qt pulls the item into them at once: a caption stored
    // 96 pixels high becomes 64. The next applyItems() then packs the limited size.
    caption->setMinimumSize(16, 8);
    caption->setMaximumSize(m_pPage->width() - 8, 64);
    // A child added to a parent that is already visible stays hidden until it is shown.
    caption->show();
    m_items.append(caption);

    auto* editor = new CTEPageItem(m_pPage, m_pSettings, m_pDataFile, false);
    QColor editColor;
    // An empty property means that no colour was chosen. editColor then stays invalid, and the
    // item is told so separately through setNoColor().
    const bool noColor = prop("Edit/Color").isEmpty();
    if (!noColor) {
        editColor.setNamedColor(prop("Edit/Color"));
    }
    editor->setAlignment(alignmentCodeOf(prop("Edit/Align")));
    editor->setStyleText(
        CAppStyle::genStyleToItem(editorFontOf(prop("Edit/Font")), editColor, 1.0, prop("Edit/Font").isEmpty()));
    editor->setColor(editColor);
    editor->setNoColor(noColor);
    editor->setCaption(def.caption);
    editor->setFieldId(def.fieldId);
    editor->move(FieldGrid::unpackPoint(def.editPos));
    editor->resize(FieldGrid::unpackSize(def.editSize));
    editor->setType(def.type);
    editor->setMinimumSize(16, 8);
    editor->setMaximumSize(m_pPage->width() - 8, m_pPage->height() - 16);
    editor->show();
    m_items.append(editor);
}

// Each item writes only its own half of the field: a caption the caption's place and size, an
// editor the editor's. The search does not stop at the first match, so ids must be unique or
// fields sharing one would end up in the same place.
void CTmplEditor::applyItems() {
    for (const CTEPageItem* item : qAsConst(m_items)) {
        const QRect g = item->geometry();
        const int pos = FieldGrid::packPoint(g.topLeft());
        const int size = FieldGrid::packSize(QSize(g.right() - g.left() + 1, g.bottom() - g.top() + 1));
        for (CDataFile::sdtype& def : m_fields) {
            if (def.fieldId != item->fieldId()) {
                continue;
            }
            if (item->isCaption()) {
                def.captionPos = pos;
                def.captionSize = size;
            } else {
                def.editPos = pos;
                def.editSize = size;
            }
        }
    }
}

QList<int> CTmplEditor::getSelected() const {
    QList<int> selected;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->isSelected()) {
            selected.append(i);
        }
    }
    return selected;
}

// An index out of range simply misses, so a list with outdated indexes does no harm. An item at x
// = 16 with a width of 128 is hit from 17 to 143.
bool CTmplEditor::isOnItem(int x, int y, int i) const {
    if (i < 0 || i >= m_items.size()) {
        return false;
    }
    const QRect g = m_items.at(i)->geometry();
    return x > g.x() && x < g.x() + g.width() && y > g.y() && y < g.y() + g.height();
}

// Goes backwards because Qt stacks later children above earlier ones. Where a field's editor
// overlaps its own caption, the editor is found.
int CTmplEditor::isOnItem(int x, int y) const {
    for (int i = m_items.size() - 1; i >= 0; --i) {
        if (isOnItem(x, y, i)) {
            return i;
        }
    }
    return -1;
}

// Returns the item's index, not its position in list. Where items overlap, the order of list
// decides, not the stacking.
int CTmplEditor::isOnItems(int x, int y, const QList<int>& list) const {
    for (int k = list.size() - 1; k >= 0; --k) {
        if (isOnItem(x, y, list.at(k))) {
            return list.at(k);
        }
    }
    return -1;
}

// An index such as -1 just clears the selection. Without notify the button states are not
// refreshed either, since updateFieldsSel() does that.
void CTmplEditor::selItem(int i, bool notify) {
    for (CTEPageItem* item : qAsConst(m_items)) {
        item->setSelected(false);
    }
    if (i >= 0 && i < m_items.size()) {
        m_items.at(i)->setSelected(true);
    }
    if (notify) {
        updateFieldsSel();
    }
}

// With several items selected, the first in item order decides the row. No selection, or a field
// without a row, leads to the empty row 0. The row is changed with signals blocked, so the list
// does not answer as if the user had picked it, and updateStates() is therefore called here
// directly.
void CTmplEditor::updateFieldsSel() {
    int row = 0;
    const QList<int> selected = getSelected();
    if (!selected.isEmpty()) {
        const QString id = m_items.at(selected.first())->fieldId();
        for (int r = 1; r < m_pFieldList->count(); ++r) {
            const int index = m_pFieldList->item(r)->data(kIndexRole).toInt();
            if (index >= 0 && index < m_fields.size() && m_fields.at(index).fieldId == id) {
                row = r;
                break;
            }
        }
    }
    if (m_pFieldList->currentRow() != row) {
        const QSignalBlocker block(m_pFieldList);
        m_pFieldList->setCurrentRow(row);
    }
    updateStates();
}

// Takes the live geometry of the shown page's items, in pixels, so moves that are not yet packed
// into m_fields count too.
QVector<QRect> CTmplEditor::itemRects() const {
    QVector<QRect> rects;
    for (const CTEPageItem* item : m_items) {
        rects.append(item->geometry());
    }
    return rects;
}

namespace {

// A new field's caption above its editor, in cells.
constexpr int kNewFieldColumns = 16;
// The editor starts two rows below the caption, which leaves it three of the five rows.
constexpr int kNewFieldRows = 5;
// The rows and columns a packed place can name (8 bits each), the canvas's.
constexpr int kGridCells = kPageSize / FieldGrid::kCell;

// The first cell, row by row up to lastRow and column by column up to
// lastColumn, where a new field meets none of the occupied rectangles;
// false when there is none.
bool firstFreeCell(const QVector<QRect>& occupied, int lastRow, int lastColumn, int* column, int* row) {
    for (int r = 0; r <= lastRow; ++r) {
        for (int c = 0; c <= lastColumn; ++c) {
            bool free = true;
            for (const QRect& g : occupied) {
                // Less than a cell wide or high would divide to 0 cells, which rectIntersects()
                // never counts as an overlap. An item of 128 x 24 pixels at (0, 16) takes columns
                // 0 to 15 and rows 2 to 4.
                if (g.width() < 8 || g.height() < 8) {
                    continue;
                }
                if (rectIntersects(c, r, kNewFieldColumns, kNewFieldRows, g.x() / 8, g.y() / 8, g.width() / 8,
                                   g.height() / 8)) {
                    free = false;
                    break;
                }
            }
            if (free) {
                *column = c;
                *row = r;
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Tries three places in turn. With one field on the page, its caption at (0, 0) and its editor
// below, both 128 pixels wide, columns 0 to 15 of row 0 collide and column 16 only touches. The
// result is 16 for the caption and 16 + 2 * 256 = 528 for the editor.
QPair<int, int> CTmplEditor::freeCell(const QVector<QRect>& occupied) {
    int column = 0;
    int row = 0;
    // The furthest start still ends at column 64 + 16 = 80 and row 61 + 5 = 66, that is 640 x 528
    // pixels, within the canvas area's 670 x 560 at the default window size.
    if (firstFreeCell(occupied, 61, 64, &column, &row)) {
        return {column + row * 256, column + (row + 2) * 256};
    }
    // Nothing is free in the top left of the page: the field goes below the
    // lowest item, thin ones included, and the form grows as for any long
    // form. Placing it at the page's first cell instead would lay it over
    // whatever is there, and a click on that field would reach the new one.
    int bottom = 0;
    for (const QRect& g : occupied) {
        if (!g.isEmpty()) {
            // Rounded up to a whole cell: an item ending at pixel 84 gives (84 + 7) / 8 = 11,
            // while row 10 would still cut into it.
            bottom = qMax(bottom, (g.y() + g.height() + FieldGrid::kCell - 1) / FieldGrid::kCell);
        }
    }
    if (bottom + kNewFieldRows <= kGridCells) {
        // Column 0 adds nothing to the packed value: row 70 gives 17920 for the caption and 18432
        // for the editor.
        return {bottom * 256, (bottom + 2) * 256};
    }
    // The page's last rows are taken as well: any free place on the canvas.
    if (firstFreeCell(occupied, kGridCells - kNewFieldRows, kGridCells - kNewFieldColumns, &column, &row)) {
        // The start row is at most 251 and the column at most 240, so the whole field stays on the
        // canvas and the editor's row, at most 253, still fits 8 bits.
        return {column + row * 256, column + (row + 2) * 256};
    }
    return {0, 2 * 256};
}
