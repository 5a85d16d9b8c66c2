// The layout manager: building the dialog, showing a layout in the six
// columns, writing the tiles back, the layout list, the area settings and
// Ok and Cancel. The side panel is in CLayoutManagerDlg_panel.cpp.

#include "preview/CLayoutManagerDlg.h"

#include "preview/CLMContainer.h"
#include "preview/CLMContainerWidget.h"
#include "preview/CLMItem.h"
#include "preview/CTemplatesSubSetting.h"
#include "preview/PreviewTemplate.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/AweasomePushButtonContainer.h"
#include "widgets/CInfoDlg.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CircleButtons.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include "settings/ProgramText.h"

namespace {

// Edits working copies of the layouts as tiles and hands them to the database on Ok. Choosing a
// list row makes showLayout turn the stored fields into tiles, one column per area. Later edits of
// tiles or template end in slotDroped, which rebuilds the selected layout from the columns and
// emits it for the preview. The list rows and the entries of layouts must stay in step, because
// the current row indexes both. The hide-empty flag takes another path: it goes into the database
// at once and is put back on destruction unless Ok was pressed.
const QString kScope = QStringLiteral("CLayoutManagerDlg");

// Column rectangles (before the 1-pixel inset) in area-number order.
const QRect kAreaRects[CLayoutManagerDlg::kAreas] = {
    {215, 165, 180, 190}, // 0 center
    {415, 165, 180, 190}, // 1 right
    {15, 380, 180, 160},  // 2 bottom
    {15, 165, 180, 190},  // 3 left
    {15, 40, 180, 100},   // 4 header
    {415, 40, 180, 100},  // 5 headerr
};

} // namespace

// The position of a name is its area number, which also indexes kAreaRects, columns, gears and
// areaSlots and is stored as a field's section. Reordering this list alone would pair names with
// other areas: section 3 is "left" and uses the rectangle at 15, 165.
const QStringList CLayoutManagerDlg::areaNames{QStringLiteral("center"), QStringLiteral("right"),
                                               QStringLiteral("bottom"), QStringLiteral("left"),
                                               QStringLiteral("header"), QStringLiteral("headerr")};

CLayoutManagerDlg::CLayoutManagerDlg(CDataFile* file, CAppSettings* appSettings, QWidget* parent)
    : QWidget(parent), db(file), settings(appSettings) {
    setMouseTracking(true);
    savedHideEmpty = db ? db->hideEmptyFields : false;

    okButton = new QPushButton(t("Ok"), this);
    cancelButton = new QPushButton(t("Cancel"), this);
    for (QPushButton* button : {okButton, cancelButton}) {
        button->resize(80, 20);
        button->setProperty("theUpperCase", true);
    }
    connect(okButton, &QPushButton::clicked, this, &CLayoutManagerDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CLayoutManagerDlg::OnExit);
    for (int area = 0; area < kAreas; ++area) {
        columns[area] = new CLMContainer(settings, kScope, this);
    }
    layoutList = new AweasomeListWidget(settings, kScope, this);
    layoutList->setGeometry(611, 409, 170, 100);
    if (db) {
        layouts = db->layTemplList;
        properties = db->doc.docProperties;
    }
    for (const CDataFile::layoutType& layout : qAsConst(layouts)) {
        layoutList->addItem(layout.name);
    }
    newButton = new QPushButton(t("New"), this);
    newButton->setGeometry(610, 520, 80, 20);
    deleteButton = new QPushButton(t("Delete"), this);
    deleteButton->setGeometry(702, 520, 80, 20);
    connect(newButton, &QPushButton::clicked, this, &CLayoutManagerDlg::slotAddSetting);
    connect(deleteButton, &QPushButton::clicked, this, &CLayoutManagerDlg::slotDelSetting);
    buildColumns();
    connect(layoutList, &QListWidget::currentRowChanged, this, &CLayoutManagerDlg::slotSelectSetting);
    buildSidePanel();
    fillTemplates();
    if (QWidget* frame = parentWidget()) {
        frame->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                              Qt::WindowCloseButtonHint);
    }
    buildGears();
    initStyle();
    const int current = db ? db->doc.curLaySet : 0;
    // A stored row that does not exist falls back to the first layout: with three layouts, 2 is
    // kept, while 3 or -1 becomes 0.
    const int row = current >= 0 && current < layoutList->count() ? current : 0;
    if (layoutList->count() > 0) {
        // setCurrentRow emits nothing when the row is already current, so the layout is then shown
        // by a direct call; otherwise the signal does it. This comes after the builders because
        // showLayout uses the template box and the side panel.
        if (layoutList->currentRow() == row) {
            slotSelectSetting(row);
        } else {
            layoutList->setCurrentRow(row);
        }
    }
    // Placed after initStyle, which sets the size to 800 by 590. Ok goes to 410, 560 and Cancel to
    // 310, 560, so the 80-pixel buttons keep 10 pixels from the middle.
    okButton->move(width() / 2 + 10, height() - 30);
    cancelButton->move(width() / 2 - 90, height() - 30);
    // With an empty list showLayout has not run, so this call is what disables the tile controls
    // and the delete button.
    updateFields();
}

CLayoutManagerDlg::~CLayoutManagerDlg() {
    if (db && accepted != 1) {
        db->hideEmptyFields = savedHideEmpty;
    }
}

void CLayoutManagerDlg::buildColumns() {
    const QString frameColor =
        AweasomePushButton::colorRgbStr(settings && settings->style ? settings->style->generateStyleColor("aaaaaa", 0)
                                                                    : QColor(0xaa, 0xaa, 0xaa));
    for (int area = 0; area < kAreas; ++area) {
        CLMContainerWidget* column = columns[area]->getWidget();
        connect(column, &CLMContainerWidget::itemSel, this, &CLayoutManagerDlg::OnItemSelected);
        connect(columns[area], &CLMContainer::signalDroped, this, &CLayoutManagerDlg::slotDroped);
        auto* frame = new QLabel(this);
        // The label lies beneath a column that is one pixel smaller on each side, so its border
        // shows as the column's frame. For center the column gets 216, 166 and a size of 178 by
        // 188.
        frame->lower();
        frame->setGeometry(kAreaRects[area]);
        frame->setProperty("werbkw_2", true);
        frame->setAlignment(Qt::AlignCenter);
        frame->setStyleSheet(QStringLiteral("QWidget, QLabel { background: transparent; border: none; }       "
                                            "               QLabel[werbkw_2=true] { background: transparent; "
                                            "border: 1px solid ") +
                             frameColor + QStringLiteral("; }"));
        frames[area] = frame;
        columns[area]->setGeometry(kAreaRects[area].adjusted(1, 1, -1, -1));
    }
}

// Creates the controls at fixed positions. The items of the alignment, image name and separator
// boxes must keep the order of kAlignments, kImageNames and kSeparators, because the slots
// translate a choice by its index.
void CLayoutManagerDlg::buildSidePanel() {
    const auto button = [this](const char* text, int x, int y) {
        auto* b = new QPushButton(t(text), this);
        b->setGeometry(x, y, 80, 25);
        return b;
    };
    const auto check = [this](const char* text, int x, int y, int w) {
        auto* box = new AweasomeCheckBox(t(text), this);
        box->setGeometry(x, y, w, 25);
        return box;
    };
    const auto combo = [this](int y, int fixOption) {
        auto* box = new AweasomeComboBox(false, kScope, settings, this);
        box->setEditable(false);
        box->setGeometry(610, y, 170, 25);
        box->setEnablePopupFix(true);
        box->setPopupFixOption(fixOption);
        return box;
    };
    titleFontButton = button("Font", 610, 39);
    titleColorButton = button("Color", 700, 39);
    titleHidden = check("Hidden", 720, 10, 80);
    valueFontButton = button("Font", 610, 100);
    valueColorButton = button("Color", 700, 100);
    valueHidden = check("Hidden", 720, 70, 80);
    connect(titleFontButton, &QPushButton::clicked, this, &CLayoutManagerDlg::slotFontTitle);
    connect(titleColorButton, &QPushButton::clicked, this, &CLayoutManagerDlg::slotColor);
    connect(titleHidden, &QCheckBox::toggled, this, &CLayoutManagerDlg::slotHiddenTitle);
    connect(valueFontButton, &QPushButton::clicked, this, &CLayoutManagerDlg::slotFontValue);
    connect(valueColorButton, &QPushButton::clicked, this, &CLayoutManagerDlg::slotColorVal);
    connect(valueHidden, &QCheckBox::toggled, this, &CLayoutManagerDlg::slotHiddenValue);

    // Connected before their items, as the manager always was: adding the
    // first item reaches the slots, which do nothing without a tile.
    alignBox = combo(160, 3);
    connect(alignBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CLayoutManagerDlg::OnCurrentAlignChanged);
    alignBox->addItem(t("None"), QStringLiteral("none"));
    alignBox->addItem(t("Left"), QStringLiteral("left"));
    alignBox->addItem(t("Right"), QStringLiteral("right"));
    alignBox->addItem(t("Center"), QStringLiteral("center"));
    imageNameBox = combo(196, 3);
    connect(imageNameBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CLayoutManagerDlg::OnCurrentAlignNameImage);
    imageNameBox->addItem(t("Hide"), QStringLiteral("hide"));
    imageNameBox->addItem(t("Top"), QStringLiteral("top"));
    imageNameBox->addItem(t("Bottom"), QStringLiteral("bottom"));
    separatorBox = combo(271, 3);
    separatorBox->addItems({t("None"), t("Above"), t("Below")});
    connect(separatorBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CLayoutManagerDlg::OnCurrentIndex5Changed);
    templateBox = combo(339, 6);

    hideEmptyBox = check("Hide Empty Fields", 15, 550, 280);
    // Set before the signal is connected, so showing the stored flag does not run slotHiddenEF.
    hideEmptyBox->setChecked(savedHideEmpty);
    connect(hideEmptyBox, &QCheckBox::toggled, this, &CLayoutManagerDlg::slotHiddenEF);
    fontPreview = new QLabel(this);
    fontPreview->setGeometry(260, 400, 300, 120);
    fontPreview->setTextFormat(Qt::RichText);
    fontPreview->setAlignment(Qt::AlignVCenter);
}

// Puts the default entry first, then the html files of the template folder by name. The item data
// is what a layout stores in templ: Card.html is shown as Card, five characters shorter, and keeps
// Card.html as its data. The signal is connected last, so filling the box does not run slotDroped.
void CLayoutManagerDlg::fillTemplates() {
    templateBox->addItem(t("Default"), QStringLiteral("default"));
    if (settings) {
        QDir folder(hxpreview::itemTemplateFolder(settings->getLocalDataPath()));
        const QStringList files =
            folder.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString& file : files) {
            templateBox->addItem(file.left(file.size() - 5), file);
        }
    }
    connect(templateBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CLayoutManagerDlg::slotDroped);
}

void CLayoutManagerDlg::buildGears() {
    using Slot = void (CLayoutManagerDlg::*)();
    // The clicked signal carries no area, so each gear gets its own slot by area number. Keep the
    // order of areaNames, or a gear opens the settings of another area.
    const Slot areaSlots[kAreas] = {&CLayoutManagerDlg::OnCenterSettings, &CLayoutManagerDlg::OnRightSettings,
                                &CLayoutManagerDlg::OnBottomSettings, &CLayoutManagerDlg::OnLeftSettings,
                                &CLayoutManagerDlg::OnHeaderSettings, &CLayoutManagerDlg::OnHeaderRSettings};
    for (int area = 0; area < kAreas; ++area) {
        auto* gear = new AweasomePushButton(this, fa::cog, QColor("#B6B6B6"), 0.5, false, true);
        gear->resize(25, 25);
        const QRect r = kAreaRects[area].adjusted(1, 1, -1, -1);
        // The gear sits above the right end of its column: for center, 216 + 178 - 17 gives 377
        // and 166 - 25 gives 141. The header gear has a constant position, so it does not follow a
        // change of its rectangle.
        gear->move(area == 4 ? QPoint(177, 16) : QPoint(r.x() + r.width() - 17, r.y() - 25));
        if (area != 4) {
            gear->setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; }"));
        }
        connect(gear, &QPushButton::clicked, this, areaSlots[area]);
        gears[area] = gear;
    }
    // In the order header, headerr, left, center, right, bottom; the
    // buttons are their own hosts.
    QList<AweasomePushButtonContainer> round;
    for (int area : {4, 5, 3, 0, 1, 2}) {
        round << AweasomePushButtonContainer(gears[area], gears[area]);
    }
    processCircleButtons(round, 1.0);
}

void CLayoutManagerDlg::initStyle() {
    const auto style = [this](QWidget* widget, WidgetType kind) {
        if (settings && settings->style) {
            settings->style->setWidgetStyle(widget, DLG_TOOL, kind);
        }
    };
    style(this, WT_DIALOG);
    style(okButton, WT_OK_BUTTON);
    style(cancelButton, WT_CANCEL_BUTTON);
    for (QWidget* w : std::initializer_list<QWidget*>{titleFontButton, valueFontButton, titleColorButton,
                                                      valueColorButton, newButton, deleteButton}) {
        style(w, WT_BUTTON);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{titleHidden, valueHidden, hideEmptyBox}) {
        style(w, WT_CHECK_BOX);
    }
    for (AweasomeComboBox* box : {alignBox, imageNameBox, separatorBox, templateBox}) {
        style(box, WT_COMBO);
        box->updateStyle();
    }
    style(layoutList, WT_ITEM_LIST);
    resize(800, 590);
    QWidget* frame = parentWidget();
    if (!frame) {
        return;
    }
    frame->setWindowTitle(t("Layout Manager"));
    frame->setFixedSize(800, 590);
    QRect over;
    if (QWidget* owner = frame->parentWidget()) {
        over = owner->window()->frameGeometry();
    } else if (QScreen* screen = QApplication::primaryScreen()) {
        over = screen->availableGeometry();
    }
    if (over.isValid()) {
        // Half the frame's size is taken from the centre of the owner window or, without an owner,
        // of the free screen area. Negative results are raised to 0: a centre at 300, 500 gives
        // -100, 205 and the frame goes to 0, 205.
        frame->move(std::max(0, over.center().x() - 400), std::max(0, over.center().y() - 295));
    }
}

void CLayoutManagerDlg::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
    CAppStyle::setTextStyle(painter, DLG_TOOL);
    // The headings are painted and do not follow kAreaRects by themselves. Each starts 5 pixels to
    // the right of its rectangle and 20 above it, such as 220, 145 for center at 215, 165.
    const struct {
        int x;
        int y;
        const char* text;
    } headings[] = {{20, 20, "Header"}, {420, 20, "Header R"}, {20, 145, "Left"},
                    {220, 145, "Center"}, {420, 145, "Right"}, {20, 360, "Bottom"}};
    for (const auto& h : headings) {
        painter.drawText(QRect(h.x, h.y, 160, 20), Qt::AlignCenter, t(h.text));
    }
    const struct {
        int y;
        const char* text;
    } labels[] = {{13, "Field Name"}, {73, "Field Value"}, {140, "Alignment"},
                  {251, "Separator"}, {319, "Layout style"}, {388, "Settings"}};
    for (const auto& l : labels) {
        painter.drawText(QRect(610, l.y, 150, 20), Qt::AlignLeft | Qt::AlignVCenter, t(l.text));
    }
}

void CLayoutManagerDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
}

// The pointer leads into layouts and goes stale when an entry is added or removed, so fetch it
// anew after such a change.
CDataFile::layoutType* CLayoutManagerDlg::currentLayout() {
    const int row = layoutList->currentRow();
    return row >= 0 && row < layouts.size() ? &layouts[row] : nullptr;
}

QList<CLMItem*> CLayoutManagerDlg::allTiles() const {
    QList<CLMItem*> out;
    for (CLMContainer* column : columns) {
        for (CLMItem* tile : qAsConst(column->getWidget()->items)) {
            if (tile) {
                out << tile;
            }
        }
    }
    return out;
}

// The selection is dropped first, since currentItem points at one of the tiles being deleted. The
// lists are emptied as well because qDeleteAll leaves the dead pointers in them.
void CLayoutManagerDlg::clearColumns() {
    currentItem = nullptr;
    for (CLMContainer* column : columns) {
        CLMContainerWidget* widget = column->getWidget();
        qDeleteAll(widget->items);
        widget->items.clear();
    }
}

void CLayoutManagerDlg::slotSelectSetting(int row) {
    Q_UNUSED(row)
    showLayout(layoutList->currentRow());
}

// Rebuilds the columns from a stored layout, then writes the tiles back through slotDroped. The
// row must be the list's current row, because the write-back goes to currentLayout; any other row
// would overwrite the selected layout with the fields of another. A row out of range, or no
// database, leaves the columns empty.
void CLayoutManagerDlg::showLayout(int row) {
    clearColumns();
    if (row >= 0 && row < layouts.size() && db) {
        const CDataFile::layoutType& layout = layouts.at(row);
        for (const CDataFile::sLayoutField& field : layout.fields) {
            const int index = db->indexByFieldID(field.fieldId);
            if (index < 0 || field.section < 0 || field.section >= kAreas) {
                continue; // a missing field or an unknown area: dropped by the write-back below
            }
            CLMContainerWidget* column = columns[field.section]->getWidget();
            auto* tile = new CLMItem(settings, column);
            // Layouts store field ids, while a tile holds the index into docHeader; slotDroped
            // turns the index back into the id.
            tile->fieldIndex = index;
            tile->caption = db->doc.docHeader.at(index).caption;
            tile->resize(150, 22);
            // Each stored setting needs a copy here and one in slotDroped. That method clears the
            // field list and refills it from the tiles, so a member carried in one direction only
            // would be lost as soon as the layout is shown.
            tile->titleColor = field.titleColor;
            tile->valueColor = field.valueColor;
            tile->extraValue = field.fieldParam;
            tile->titleFont = field.titleFont;
            tile->valueFont = field.valueFont;
            tile->titleShown = field.titleVisible;
            tile->valueShown = field.valueVisible;
            tile->separator = field.titlePos;
            tile->alignment = field.align;
            tile->imageNamePos = field.imageNamePos;
            connect(tile, &CLMItem::itemSel, this, &CLayoutManagerDlg::OnItemSelected);
            column->items.append(tile);
            tile->show();
        }
        const int templ = templateBox->findData(layout.templ);
        // Without the blocker the box would run slotDroped before updateContainer has been called
        // for the columns. An unknown template falls back to the first entry, and the write-back
        // then stores "default".
        const QSignalBlocker blocker(templateBox);
        templateBox->setCurrentIndex(templ >= 0 ? templ : 0);
    }
    for (CLMContainer* column : columns) {
        if (settings && settings->style) {
            settings->style->setWidgetStyle(column, DLG_TOOL, WT_TILE);
        }
        column->getWidget()->updateContainer();
    }
    updateFields();
    slotDroped();
}

// The common write-back, used for much more than drops: panel edits, the template choice and
// showLayout end here too. It replaces the fields of the selected layout with what the columns
// hold now, and does nothing without a selected layout or a database.
void CLayoutManagerDlg::slotDroped() {
    CDataFile::layoutType* layout = currentLayout();
    if (!layout || !db) {
        return;
    }
    layout->fields.clear();
    // This walk defines the stored order: center fields come first and headerr fields last, each
    // column in its list order. The section comes from the column that holds the tile, so moving a
    // tile to another column's list is enough to change its area.
    for (int area = 0; area < kAreas; ++area) {
        for (const CLMItem* tile : qAsConst(columns[area]->getWidget()->items)) {
            if (!tile || tile->fieldIndex < 0 || tile->fieldIndex >= db->doc.docHeader.size()) {
                continue;
            }
            CDataFile::sLayoutField field;
            field.section = area;
            field.fieldId = db->doc.docHeader.at(tile->fieldIndex).fieldId;
            field.titleColor = tile->titleColor;
            field.valueColor = tile->valueColor;
            field.fieldParam = tile->extraValue;
            field.titleFont = tile->titleFont;
            field.valueFont = tile->valueFont;
            field.titleVisible = tile->titleShown;
            field.valueVisible = tile->valueShown;
            field.titlePos = tile->separator;
            field.align = tile->alignment;
            field.imageNamePos = tile->imageNamePos;
            layout->fields.append(field);
        }
    }
    layout->templ = templateBox->currentData().toString();
    updateFields();
    // The pointer leads into the working list, so a receiver can rely on it only until layouts
    // next changes.
    emit previewData(layout);
}

// Writes the flag into the database before Ok, then lets slotDroped send the preview again.
// savedHideEmpty holds the value to return to.
void CLayoutManagerDlg::slotHiddenEF(bool isChecked) {
    if (db) {
        db->hideEmptyFields = isChecked;
    }
    slotDroped();
}

// Gives the area dialog the working property map, so changes made there wait for Ok. The layout is
// identified by its list text, which is its name in layouts. Nothing opens without a current row.
void CLayoutManagerDlg::subSettings(QString area) {
    QListWidgetItem* item = layoutList->currentItem();
    if (!item) {
        return;
    }
    auto* dialog = new CTemplatesSubSetting(db, &properties, area, item->text(),
                                            templateBox->currentData().toString(), this);
    dialog->exec();
    delete dialog;
}

void CLayoutManagerDlg::OnHeaderSettings() {
    subSettings(QStringLiteral("header"));
}
void CLayoutManagerDlg::OnHeaderRSettings() {
    subSettings(QStringLiteral("headerr"));
}
void CLayoutManagerDlg::OnLeftSettings() {
    subSettings(QStringLiteral("left"));
}
void CLayoutManagerDlg::OnCenterSettings() {
    subSettings(QStringLiteral("center"));
}
void CLayoutManagerDlg::OnRightSettings() {
    subSettings(QStringLiteral("right"));
}
void CLayoutManagerDlg::OnBottomSettings() {
    subSettings(QStringLiteral("bottom"));
}

// Tests for an empty name, a forbidden part and a duplicate, in that order, and reports the first
// problem. Case does not count for the word default or for duplicates: "My Default" is refused,
// and so is "cards" when "Cards" exists.
QString CLayoutManagerDlg::nameProblem(const QString& name) const {
    if (name.isEmpty()) {
        return t("Wrong name!");
    }
    // "[,]" joins names in the area-setting keys: a name holding it would
    // make the entries of one layout look like another's.
    if (name.contains(QLatin1Char('&')) || name.contains(QLatin1Char('#')) || name.contains(QLatin1Char('|')) ||
        name.contains(QLatin1String("[,]")) || name.contains(QLatin1String("default"), Qt::CaseInsensitive)) {
        return t("The characters \"&, #, |\" and \"default\" are forbidden!");
    }
    for (const CDataFile::layoutType& layout : layouts) {
        if (layout.name.compare(name, Qt::CaseInsensitive) == 0) {
            return t("Name is occupied!");
        }
    }
    return QString();
}

// Checks the name itself, so a caller cannot add a duplicate. Fields and template come from the
// selected layout, but entries in properties are not copied for the new name. The new row is
// appended to both lists and is not selected here.
bool CLayoutManagerDlg::addLayout(const QString& name) {
    if (!nameProblem(name).isEmpty()) {
        return false;
    }
    CDataFile::layoutType copy;
    if (const CDataFile::layoutType* selected = currentLayout()) {
        copy = *selected;
    }
    copy.name = name;
    layouts.append(copy);
    layoutList->addItem(name);
    return true;
}

void CLayoutManagerDlg::slotAddSetting() {
    QPointer<CInfoDlgWin> prompt = new CInfoDlgWin(settings, this, 1.0, 400);
    CInfoDlg* content = prompt->getContent();
    content->setWindowTitle(t("New setting"));
    prompt->setWindowTitle(t("New setting"));
    if (QLabel* label = content->textLabel) {
        label->setText(t("Enter new setting name"));
        label->move(label->x(), 50);
        label->resize(380, 40);
    }
    auto* edit = new QLineEdit(content);
    edit->setGeometry(10, 90, 380, 22);
    if (settings && settings->style) {
        settings->style->setWidgetStyle(edit, DLG_TOOL, WT_EDIT);
    }
    // The prompt comes back, with the typed text, until the name is taken
    // or the prompt is left without Ok.
    for (;;) {
        // Reset for each round; otherwise the 0 left by an Ok on a refused name would still count
        // when the prompt is next closed without Ok. The QPointer is tested after exec because the
        // prompt may have been destroyed meanwhile.
        content->result = -1;
        prompt->exec();
        if (!prompt || content->result != 0) {
            break;
        }
        // Inner white space is folded too, so "  Big   card " becomes "Big card" before it is
        // compared with the existing names.
        const QString name = edit->text().trimmed().simplified();
        const QString problem = nameProblem(name);
        if (problem.isEmpty()) {
            addLayout(name);
            break;
        }
        CInfoDlgWin::showInfoMessageBox(t("Error"), problem, settings, this);
    }
    if (prompt) {
        prompt->close();
        delete prompt.data();
    }
}

void CLayoutManagerDlg::slotDelSetting() {
    // Clearing and refilling the list changes the current row. With the slot connected, showLayout
    // and its write-back would run in the middle of the rebuild, so the layout is shown once by
    // hand after reconnecting.
    disconnect(layoutList, &QListWidget::currentRowChanged, this, &CLayoutManagerDlg::slotSelectSetting);
    const int row = layoutList->currentRow();
    // The first layout stays.
    if (row > 0 && row < layouts.size()) {
        const QString name = layouts.at(row).name;
        layouts.removeAt(row);
        CDataFile::removeDataItemPreview(&properties, name);
        layoutList->clear();
        for (const CDataFile::layoutType& layout : qAsConst(layouts)) {
            layoutList->addItem(layout.name);
        }
        // After the removal the same row holds the next layout. Deleting row 1 of three selects
        // row 1 again; deleting row 2, the last, selects row 1.
        layoutList->setCurrentRow(row < layoutList->count() ? row : row - 1);
    }
    updateFields();
    connect(layoutList, &QListWidget::currentRowChanged, this, &CLayoutManagerDlg::slotSelectSetting);
    showLayout(layoutList->currentRow());
}

// Hands both working copies over and sets accepted before closing, so the destructor leaves the
// hide-empty flag as chosen. Without a current row, -1 is raised to 0 for curLaySet.
void CLayoutManagerDlg::OnOk() {
    if (db) {
        db->doc.docProperties = properties;
        CDataFile::saveLayTemplList(db, &layouts);
        db->doc.curLaySet = std::max(0, layoutList->currentRow());
    }
    accepted = 1;
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

// Leaves accepted at 0, so the working copies are dropped. The hide-empty flag comes back when the
// dialog is destroyed, not at the moment of closing.
void CLayoutManagerDlg::OnExit() {
    if (QWidget* frame = parentWidget()) {
        frame->close();
    }
}

CLayoutManagerDlgWin::CLayoutManagerDlgWin(CDataFile* db, CAppSettings* settings, QWidget* parent)
    : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    // The frame must be the parent: the content sets the frame's flags, title, size and position
    // through parentWidget, and closes it the same way.
    content = new CLayoutManagerDlg(db, settings, this);
}
