// Construction, layout, styling and painting of the Statistic Manager.
#include "statistics/CStatsDlg.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "statistics/CSDLContainer.h"
#include "statistics/CSDLContainerWidget.h"
#include "statistics/CSDLItem.h"
#include "statistics/CStats.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/CTileColumn.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include "settings/ProgramText.h"

namespace {

// 256 is Qt::UserRole, the role under which QComboBox::addItem() stores its second argument, so
// reading a row with kStatsRole gives back the field id.
const QString kStatsOwner = QStringLiteral("CStatsDlg");
constexpr int kStatsRole = 256;

bool isNumericType(int type) {
    return type == CDataFile::etNumber || type == CDataFile::etInteger || type == CDataFile::etFormula ||
           type == CDataFile::etTime;
}

bool isGroupingType(int type) {
    return type == CDataFile::etCategory || type == CDataFile::etFixedCategory || type == CDataFile::etTags;
}

// One row per tile list. The rows must stay in the order of CStatsDlg::ListIndex, because the
// lists are created in this order and later fetched by that index.
struct ListPlace {
    const char* name;
    QRect rect;
    bool keepDrops;
};
const ListPlace kLists[] = {
    {"Field order", QRect(15, 25, 180, 300), true},
    {"Available fields", QRect(205, 25, 180, 300), false},
    {"Trash", QRect(205, 360, 180, 100), true},
};

} // namespace

// The order of the build steps matters. The stored settings are loaded before the settings list
// and the tiles read them, and buildFieldLists() runs before loadField() and fillTemplates(),
// which take the first numeric field and the default quantity field from it. initStyle() walks
// over all the combo boxes, so buildValueControls() must come first. `stats` and `file` must not
// be null.
CStatsDlg::CStatsDlg(CDataFile* file, CAppSettings* settings, CStats* stats, QWidget* parent)
    : QWidget(parent), settings(settings), database(file), stats(stats) {
    title = t("Statistic Manager");
    stats->loadItemsDiagram();
    setMouseTracking(true);
    buildButtons();
    buildSettingsList();
    buildTileLists();
    buildFieldLists();
    for (int i = 0; i < lists.size(); ++i) {
        CSDLContainer* list = lists.at(i);
        // The body of the template list is left out, so its selection signal does not reach
        // OnItemSelected(), which works on the tile being edited.
        if (i != AvailableFields) {
            connect(list->getWidget(), &CSDLContainerWidget::itemSel, this, &CStatsDlg::OnItemSelected);
        }
        connect(list, &CSDLContainer::signalPress, this, &CStatsDlg::slotPress);
        frameTileList(this, list, settings);
    }
    loadField();
    fillTemplates();
    buildValueControls();
    // Without a parent the dialog is its own window and keeps its flags. setWindowFlags() hides a
    // window that is already visible, so this belongs before the frame is shown.
    if (QWidget* frame = window(); frame != this) {
        frame->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                              Qt::WindowCloseButtonHint);
    }
    initStyle();
    // Relies on the size set in initStyle(): at 580 x 530 Ok goes to (300, 500) and Cancel to
    // (200, 500), which leaves 20 pixels between the 80-pixel buttons.
    okButton->move(width() / 2 + 10, height() - 30);
    cancelButton->move(width() / 2 - 90, height() - 30);
    updateFields();
}

// The pane must outlive the dialog, because both calls go through the stored pointer. Reloading
// comes before updateStat(), which computes from whatever `settings` holds at that moment.
CStatsDlg::~CStatsDlg() {
    // Whatever closed the dialog, the pane ends showing the stored settings.
    stats->loadItemsDiagram();
    stats->updateStat();
}

void CStatsDlg::buildButtons() {
    okButton = new QPushButton(t("Ok"), this);
    okButton->resize(80, 20);
    connect(okButton, &QPushButton::clicked, this, &CStatsDlg::OnOk);
    cancelButton = new QPushButton(t("Cancel"), this);
    cancelButton->resize(80, 20);
    connect(cancelButton, &QPushButton::clicked, this, &CStatsDlg::OnExit);
}

void CStatsDlg::buildSettingsList() {
    settingsList = new AweasomeListWidget(settings, kStatsOwner, this);
    settingsList->setGeometry(15, 360, 180, 100);
    for (const statSetting& setting : qAsConst(stats->settings)) {
        settingsList->addItem(setting.name);
    }
    settingsList->setCurrentRow(stats->currentSetting);
    // Connected only now, so filling the list selects nothing.
    connect(settingsList, &QListWidget::currentRowChanged, this, &CStatsDlg::slotSelectSetting);

    newButton = new QPushButton(t("New"), this);
    newButton->setGeometry(15, 470, 80, 20);
    connect(newButton, &QPushButton::clicked, this, &CStatsDlg::slotAddSetting);
    deleteButton = new QPushButton(t("Delete"), this);
    deleteButton->setGeometry(115, 470, 80, 20);
    // Row 0 is the first setting; while it is the current one, Delete starts out disabled.
    deleteButton->setDisabled(stats->currentSetting == 0);
    connect(deleteButton, &QPushButton::clicked, this, &CStatsDlg::slotDelSetting);
}

// Appends to `lists` in table order, so lists.at(FieldOrder), lists.at(AvailableFields) and
// lists.at(Trash) are valid only after this has run. The object names are the untranslated ones.
void CStatsDlg::buildTileLists() {
    for (const ListPlace& place : kLists) {
        auto* list = new CSDLContainer(settings, kStatsOwner, this, place.keepDrops);
        list->setGeometry(place.rect);
        list->setObjectName(QString::fromLatin1(place.name));
        lists << list;
    }
}

// Sorts the database fields into the combo boxes by type; a field of neither group appears in none
// of them. The group and value lists share one rectangle, so at most one of them may be visible at
// a time. No slot is connected yet, so filling them changes no tile.
void CStatsDlg::buildFieldLists() {
    groupList = new AweasomeComboBox(false, kStatsOwner, settings, this);
    valueList = new AweasomeComboBox(false, kStatsOwner, settings, this);
    quantityList = new AweasomeComboBox(false, kStatsOwner, settings, this);
    groupList->setGeometry(400, 208, 170, 25);
    valueList->setGeometry(400, 208, 170, 25);
    quantityList->setGeometry(400, 300, 170, 25);
    // Row 0 carries an empty field id, which is how an item stores that it has no multiplier.
    quantityList->addItem(t("None"), QString());
    for (const CDataFile::sdtype& def : qAsConst(database->doc.docHeader)) {
        if (isGroupingType(def.type)) {
            groupList->addItem(def.caption, def.fieldId);
        }
        if (isNumericType(def.type)) {
            valueList->addItem(def.caption, def.fieldId);
            quantityList->addItem(def.caption, def.fieldId);
            // Compares the caption without regard to case, so "QUANTITY" matches too. If several
            // numeric fields match, the last one wins; if none does, m_defaultQuantity stays
            // empty.
            if (def.caption.toLower() == QLatin1String("quantity")) {
                m_defaultQuantity = def.fieldId;
            }
        }
    }
}

// Gives an empty id when the database has no numeric field, so callers must cope with a tile that
// has no source field.
QString CStatsDlg::firstValueField() const {
    return valueList->count() > 0 ? valueList->itemData(0, kStatsRole).toString() : QString();
}

// Makes one tile per template, filling in defaults that depend on this database. The constructor
// leaves the value and quantity fields of the templates empty, so the fallbacks below supply them.
void CStatsDlg::fillTemplates() {
    CSDLContainerWidget* body = lists.at(AvailableFields)->getWidget();
    for (const itemStats& item : qAsConst(stats->itemTemplates)) {
        auto* tile = new CSDLItem(settings, body);
        tile->text = item.name;
        tile->kind = item.kind;
        tile->diagram = item.diagram;
        tile->colorIndex = item.colorIndex;
        tile->groupField = item.groupField;
        tile->width = item.width;
        tile->valueField = item.valueField;
        // Here an empty default means no multiplier. newTile() applies no such default, since an
        // empty quantity field in a stored item is the user's choice of "None".
        tile->quantityField = m_defaultQuantity.isEmpty() ? item.quantityField : m_defaultQuantity;
        tile->outputFormat = item.outputFormat;
        tile->script = item.script;
        tile->styleIndex = item.styleIndex;
        tile->sortIndex = item.sortIndex;
        if (tile->valueField.isEmpty()) {
            tile->valueField = firstValueField();
        }
        tile->keepOnDrag = true;
        // Template tiles carry 1 in spare2, while tiles made by newTile() carry 0.
        tile->spare1 = 0;
        tile->spare2 = 1;
        tile->resize(body->tileSize);
        body->items << tile;
    }
}

// Appends to the list without emptying it, so running it again for another setting needs the old
// tiles removed first, or they would show up next to the new ones.
void CStatsDlg::loadField() {
    // With no valid current setting the list stays empty; at() below would fail its range check on
    // such an index.
    if (stats->currentSetting < 0 || stats->currentSetting >= stats->settings.size()) {
        return;
    }
    CSDLContainerWidget* body = lists.at(FieldOrder)->getWidget();
    for (const itemStats& item : qAsConst(stats->settings.at(stats->currentSetting).items)) {
        CSDLItem* tile = newTile(FieldOrder, item);
        // Qt keeps a child hidden when it is created inside a parent that is already visible, so
        // the explicit show() matters once the dialog is open.
        tile->show();
        connect(tile, &CSDLItem::itemSel, this, &CStatsDlg::OnItemSelected);
        body->items << tile;
    }
}

// Copies the values of one item into a new tile owned by the body of the given list. The tile is
// neither added to the body's `items` nor connected; the caller does both, as loadField() shows.
CSDLItem* CStatsDlg::newTile(int list, const itemStats& item) {
    CSDLContainerWidget* body = lists.at(list)->getWidget();
    auto* tile = new CSDLItem(settings, body);
    tile->text = item.name;
    tile->kind = item.kind;
    tile->diagram = item.diagram;
    tile->colorIndex = item.colorIndex;
    tile->groupField = item.groupField;
    tile->width = item.width;
    // An item stored without a source field takes the first numeric one, so the tile can differ
    // from the stored item before any edit.
    tile->valueField = item.valueField.isEmpty() ? firstValueField() : item.valueField;
    tile->quantityField = item.quantityField;
    tile->outputFormat = item.outputFormat;
    tile->script = item.script;
    tile->styleIndex = item.styleIndex;
    tile->sortIndex = item.sortIndex;
    tile->resize(150, 44);
    tile->spare1 = 0;
    tile->spare2 = 0;
    return tile;
}

// Each combo box is filled before its slot is connected. QComboBox selects row 0 when the first
// entry is added and emits currentIndexChanged, which would otherwise call the slot while the
// dialog is still being built.
void CStatsDlg::buildValueControls() {
    colorList = new AweasomeComboBox(false, kStatsOwner, settings, this);
    colorList->setGeometry(400, 162, 170, 25);
    // The row number is the colorIndex, so the order must follow CStats::colorTable: ten single
    // colours in rows 0 to 9, then eight pairs in rows 10 to 17. Row 10, "Green -> Red", selects
    // the entry that runs from green to red.
    for (const char* name : {"Blue", "Green", "Red", "Gray", "Pink", "Brown", "Orange", "Yellow", "Cyan", "Violet"}) {
        colorList->addItem(t(name));
    }
    const char* const pairs[][2] = {{"Green", "Red"},  {"Blue", "Red"},  {"Green", "Yellow"}, {"Blue", "Yellow"},
                                    {"Red", "Green"},  {"Red", "Blue"},  {"Yellow", "Green"}, {"Yellow", "Blue"}};
    for (const auto& pair : pairs) {
        colorList->addItem(t(pair[0]) + QStringLiteral(" -> ") + t(pair[1]));
    }
    connect(colorList, qOverload<int>(&QComboBox::currentIndexChanged), this, &CStatsDlg::OnCurrentIndex1Changed);

    styleList = new AweasomeComboBox(false, kStatsOwner, settings, this);
    styleList->setGeometry(400, 116, 170, 25);
    styleList->addItems({QStringLiteral("2D"), QStringLiteral("3D")});
    connectStyleList(true);

    nameEdit = new QLineEdit(this);
    nameEdit->setGeometry(400, 24, 170, 25);
    // textEdited fires for typing but not for setText(), so showing another tile's name does not
    // count as an edit.
    connect(nameEdit, &QLineEdit::textEdited, this, &CStatsDlg::slotEnterTxt);
    connectFieldLists(true);

    formatList = new AweasomeComboBox(false, kStatsOwner, settings, this);
    formatList->setGeometry(400, 254, 170, 25);
    // The row number is the outputFormat, 0 to 3, so entries may not be reordered without changing
    // the meaning of stored items. The sort list below follows the same rule for sortIndex.
    formatList->addItems({t("Number"), t("Currency"), t("Time (HHHH:MM:SS)"), t("Time (HHHH:MM)")});
    connect(formatList, qOverload<int>(&QComboBox::currentIndexChanged), this, &CStatsDlg::slotOnComboSet4);

    sortList = new AweasomeComboBox(false, kStatsOwner, settings, this);
    // Same rectangle as the format list: single values use a format and charts use a sorting, so
    // the two must not be visible together.
    sortList->setGeometry(400, 254, 170, 25);
    sortList->addItems({t("A-Z"), t("Z-A"), QStringLiteral("123"), QStringLiteral("321")});
    connect(sortList, qOverload<int>(&QComboBox::currentIndexChanged), this, &CStatsDlg::slotOnSort);

    widthBox = new AweasomeSpinBox(kStatsOwner, settings, this);
    widthBox->setGeometry(400, 70, 170, 25);
    widthBox->setMaximum(3000);
    // Unlike textEdited, valueChanged also fires when code sets a different value, so the slot can
    // run without any action by the user.
    connect(widthBox, qOverload<int>(&QSpinBox::valueChanged), this, &CStatsDlg::slotSetSpinBox);

    scriptLine = new QLineEdit(this);
    scriptLine->setGeometry(400, 208, 105, 25);
    // The line just displays the script; changes go through the Edit button.
    scriptLine->setReadOnly(true);
    scriptEditButton = new QPushButton(t("Edit"), this);
    scriptEditButton->setGeometry(510, 208, 60, 25);
    connect(scriptEditButton, &QPushButton::clicked, this, &CStatsDlg::slotOnScriptEdit);
}

// Lets the three field lists be refilled or reselected without their slots writing into the
// current tile. Calls must alternate: connecting twice without a disconnect in between would run
// each slot twice per change.
void CStatsDlg::connectFieldLists(bool on) {
    if (on) {
        connect(groupList, qOverload<int>(&QComboBox::currentIndexChanged), this, &CStatsDlg::slotOnComboSet1);
        connect(valueList, qOverload<int>(&QComboBox::currentIndexChanged), this, &CStatsDlg::slotOnComboSet2);
        connect(quantityList, qOverload<int>(&QComboBox::currentIndexChanged), this, &CStatsDlg::slotOnComboSet3);
    } else {
        // With null for signal and slot, this drops every connection from the list to the dialog,
        // while the list's connections to other objects stay.
        disconnect(groupList, nullptr, this, nullptr);
        disconnect(valueList, nullptr, this, nullptr);
        disconnect(quantityList, nullptr, this, nullptr);
    }
}

// The same switch for the style list, kept separate so that either group can be silenced alone.
// Pair each call with false with a later one with true, or style changes no longer reach the tile.
void CStatsDlg::connectStyleList(bool on) {
    if (on) {
        connect(styleList, qOverload<int>(&QComboBox::currentIndexChanged), this, &CStatsDlg::slotChangedStyle);
    } else {
        disconnect(styleList, nullptr, this, nullptr);
    }
}

// Works without settings or a style: the style calls are then skipped, while the combo boxes, tile
// lists and window size are still set up.
void CStatsDlg::initStyle() {
    CAppStyle* style = settings ? settings->style.get() : nullptr;
    if (style) {
        style->setWidgetStyle(this, DLG_TOOL, WT_DIALOG);
        style->setWidgetStyle(okButton, DLG_TOOL, WT_OK_BUTTON);
        style->setWidgetStyle(cancelButton, DLG_TOOL, WT_CANCEL_BUTTON);
        for (QPushButton* button : {scriptEditButton, newButton, deleteButton}) {
            style->setWidgetStyle(button, DLG_TOOL, WT_BUTTON);
        }
        style->setWidgetStyle(settingsList, DLG_TOOL, WT_ITEM_LIST);
    }
    for (AweasomeComboBox* combo : {colorList, styleList, groupList, valueList, quantityList, formatList, sortList}) {
        if (style) {
            style->setWidgetStyle(combo, DLG_TOOL, WT_COMBO);
        }
        combo->updateStyle();
        combo->setEnablePopupFix(true);
        combo->setPopupFixOption(combo == colorList ? 6 : 3);
    }
    for (CSDLContainer* list : qAsConst(lists)) {
        if (style) {
            style->setWidgetStyle(list, DLG_TOOL, WT_TILE);
        }
        list->getWidget()->updateContainer();
    }
    QWidget* frame = window();
    // The content and its frame get the same fixed size, which the absolute positions of the
    // controls rely on.
    resize(580, 530);
    if (frame != this) {
        frame->setWindowTitle(title);
        frame->setFixedSize(580, 530);
    }
}

// The captions are painted here instead of being label widgets, so moving a control means changing
// its rectangle here as well. In the right column a caption starts 19 pixels above its control:
// the width box at 70 has its caption at 51. Captions of controls that depend on the kind are
// skipped while the control is hidden.
void CStatsDlg::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
    CAppStyle::setTextStyle(painter, DLG_TOOL);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    painter.drawText(QRect(20, 5, 160, 20), Qt::AlignCenter, t("Field order"));
    painter.drawText(QRect(210, 5, 160, 20), Qt::AlignCenter, t("Available fields"));
    painter.drawText(QRect(210, 335, 160, 20), Qt::AlignCenter, t("Trash"));
    painter.drawText(QRect(20, 335, 160, 20), Qt::AlignCenter, t("Settings"));
    painter.drawText(QRect(400, 5, 150, 20), left, t("Name"));
    painter.drawText(QRect(400, 51, 150, 20), left, t("Width"));
    const bool colourShown = !colorList->isHidden();
    if (colourShown) {
        painter.drawText(QRect(400, 143, 150, 20), left, t("Color"));
    }
    if (!groupList->isHidden()) {
        // With the colour list hidden, the caption moves up into its place: 143 instead of 189,
        // which fits a control at 162 instead of 208.
        painter.drawText(QRect(400, colourShown ? 189 : 143, 150, 20), left, t("Data Set"));
    }
    if (!valueList->isHidden()) {
        painter.drawText(QRect(400, 189, 150, 20), left, t("Source field"));
    }
    // The kind is read from the current tile, so the null test must come first. A pie has the
    // caption at 189, for a control at 208; other kinds have it at 281, above the list's initial
    // place at 300.
    if (!quantityList->isHidden() && currentItem) {
        const int y = currentItem->kind == CStats::PieChart ? 189 : 281;
        painter.drawText(QRect(400, y, 150, 20), left, t("Quantity field"));
    }
    if (!formatList->isHidden()) {
        painter.drawText(QRect(400, 235, 150, 20), left, t("Output format"));
    }
    if (!scriptLine->isHidden()) {
        painter.drawText(QRect(400, 189, 150, 20), left, t("Script"));
    }
    if (!sortList->isHidden()) {
        painter.drawText(QRect(400, 235, 150, 20), left, t("Sorting"));
    }
    if (!styleList->isHidden()) {
        painter.drawText(QRect(400, 97, 150, 20), left, t("Style"));
    }
    CAppStyle::setTitleStyle(painter, DLG_TOOL);
}

// Remembers the press point in the dialog's own coordinates. The mouse is grabbed for a press
// anywhere, but just the top strip, up to y 27, starts a drag.
void CStatsDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->localPos().toPoint();
    pressX = at.x();
    pressY = at.y();
    grabMouse();
    if (at.y() <= 27) {
        dragging = true;
    }
}

void CStatsDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->localPos().toPoint();
    // Mouse tracking is on, so moves arrive with no button held and `dragging` has to be tested.
    if (dragging && (at.x() != pressX || at.y() != pressY)) {
        QWidget* frame = window();
        // Shifts the frame by the distance from the press point. Pressing at (100, 10) and moving
        // to (108, 13) shifts it by (8, 3), which puts the pointer back over (100, 10) of the
        // dialog; pressX and pressY therefore stay unchanged during the drag.
        frame->move(frame->pos() + QPoint(at.x() - pressX, at.y() - pressY));
    }
}

void CStatsDlg::mouseReleaseEvent(QMouseEvent* event) {
    Q_UNUSED(event)
    dragging = false;
    // Matches the grabMouse() of every press, whether or not a drag began; without it the dialog
    // would keep receiving all mouse input.
    releaseMouse();
}

void CStatsDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
}
