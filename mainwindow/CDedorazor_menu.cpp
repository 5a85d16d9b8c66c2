// The item menu, the entries of the ribbon's Style and Layout lists, and the
// connections of the ribbon's controls and the item views to the commands.
#include "mainwindow/CDedorazor.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "views/CCategoryList.h"
#include "views/CCustomHeaderView.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSlider>

namespace {

using Slot = void (CDedorazor::*)();

struct MenuEntry {
    const char* text; // null: a separator
    const char* suffix;
    Slot slot;
    bool enabled;
};

QString tt(const char* text) {
    return StaticTranslate::t(QString::fromUtf8(text));
}

} // namespace

void CDedorazor::buildItemMenu() {
    pItemMenu = new QMenu(tt("Item"), this);
    const MenuEntry upper[] = {
        {"Edit", "", &CDedorazor::OnEditItem, true},
        {"Edit Selected", "", &CDedorazor::OnEditItems, true},
        {"Update Selected", "", &CDedorazor::OnBookUpdater, false},
        {"Duplicate", "", &CDedorazor::OnCopyItem, true},
        {nullptr, "", nullptr, true},
        {"Print", "", &CDedorazor::OnPrintItem, true},
        {"Save to HTML", "", &CDedorazor::OnSaveHTMLItem, true},
        {"Export Selected Items to", " .CSV", &CDedorazor::OnExportCSVSel, true},
        {"Export Visible Items to", " .CSV", &CDedorazor::OnExportCSVVisible, true},
        {nullptr, "", nullptr, true},
        {"Calc statistics for selected items", "", &CDedorazor::OnCalcSelectedItemsStat, true},
        {"Calc statistics for visible items", "", &CDedorazor::OnCalcVisibleItemsStat, true},
        {nullptr, "", nullptr, true},
        {"Delete", "", &CDedorazor::OnDelItem, true},
        {nullptr, "", nullptr, true},
        {"Philorb", "", &CDedorazor::OnStampIdentification, false},
        {"Find on Delcampe", "", &CDedorazor::OnLookDelcampe, true},
    };
    const auto add = [this](QMenu* menu, const MenuEntry& e) -> QAction* {
        if (!e.text) {
            menu->addSeparator();
            return nullptr;
        }
        QAction* action = menu->addAction(tt(e.text) + QString::fromUtf8(e.suffix));
        connect(action, &QAction::triggered, this, e.slot);
        action->setEnabled(e.enabled);
        return action;
    };
    for (const MenuEntry& e : upper) {
        QAction* action = add(pItemMenu, e);
        if (e.slot == &CDedorazor::OnBookUpdater) {
            pUpdateSelectedAction = action;
        } else if (e.slot == &CDedorazor::OnStampIdentification) {
            pPhilorbAction = action;
        }
    }

    pEbayMenu = pItemMenu->addMenu(tt("Find on eBay"));
    const MenuEntry ebay[] = {
        {"ebay.com", "", &CDedorazor::OnLookEBayCom, true}, {"ebay.co.uk", "", &CDedorazor::OnLookEBayCoUk, true},
        {"ebay.fr", "", &CDedorazor::OnLookEBayFr, true},   {"ebay.de", "", &CDedorazor::OnLookEBayDe, true},
        {"ebay.es", "", &CDedorazor::OnLookEBayEs, true},   {"ebay.it", "", &CDedorazor::OnLookEBayIt, true},
    };
    for (const MenuEntry& e : ebay) {
        add(pEbayMenu, e);
    }
    pAmazonAction = add(pItemMenu, {"Find on Amazon", "", &CDedorazor::OnLookAmazon, false});
    pSwAction = add(pItemMenu, {"Find on SW", "", &CDedorazor::OnLookSW, false});
}

void CDedorazor::buildStyleAndLayoutEntries() {
    // Until the ribbon's Style and Layout lists are part of the window the
    // entries are plain actions of this widget; the layout entries share an
    // exclusive group, as the list's menu keeps one of them checked.
    auto* layoutGroup = new QActionGroup(this);
    layoutGroup->setExclusive(true);
    const auto makeEntry = [this](const QString& name, QActionGroup* group, Slot slot) {
        auto* action = new QAction(StaticTranslate::t(name) + QStringLiteral("  "), this);
        action->setCheckable(true);
        action->setChecked(false);
        group->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    for (const QString& name : qAsConst(settings->style->themeNames)) {
        styleActions.append(makeEntry(name, pStyleGroup, &CDedorazor::OnStyleChange));
    }
    for (const char* name : {"Vertical Split", "Combined layout", "Vertical", "Horizontal"}) {
        layoutActions.append(makeEntry(QString::fromLatin1(name), layoutGroup, &CDedorazor::OnLayoutChange));
    }
}

void CDedorazor::connectRibbon() {
    // Each ribbon control is wired to its command here once the ribbon bar
    // is part of the window.
}

void CDedorazor::connectViews() {
    // The preview is wired here once its library is part of the program.
    connect(catList, &CCategoryList::itemSelected, this, &CDedorazor::OnCatItemSelected);
    connect(catList, &QWidget::customContextMenuRequested, this, &CDedorazor::OnThreeMouseContext);
    connect(catList, &CCategoryList::signalItemDoubleClicked, this, &CDedorazor::OnThumbItemDoubleClickedCheck);
    connect(listWidget->cardScaleSlider, &QSlider::valueChanged, this, &CDedorazor::slotScaledThumbs);
    connect(listWidget->rowHeightSlider, &QSlider::valueChanged, this, &CDedorazor::slotScaledGrid);
    CDataGridView* grid = listWidget->gridView;
    connect(grid, &CDataGridView::itemDoubleClicked, this, &CDedorazor::OnGridItemDoubleClicked);
    connect(grid, &CDataGridView::mousePressEventSignal, this, &CDedorazor::OnGridListMouseClick);
    connect(grid->header, &CCustomHeaderView::mousePressEventSignal, this, &CDedorazor::OnGridMouseClick);
    connectGridHeader(true);
    connect(grid, &CDataGridView::itemClicked, this, &CDedorazor::OnGridItemChanged);
    connect(grid, &CDataGridView::signalSelectAllStart, this, &CDedorazor::selectAllStart);
    connect(grid, &CDataGridView::signalSelectAllEnd, this, &CDedorazor::selectAllEnd);
    CListView* cards = listWidget->cardList;
    connect(cards, &CListView::signalSelectAllStart, this, &CDedorazor::selectAllStart);
    connect(cards, &CListView::signalSelectAllEnd, this, &CDedorazor::selectAllEnd);
    connect(cards, &QAbstractItemView::doubleClicked, this, [this] { OnThumbItemDoubleClicked(); });
    connect(cards, &QWidget::customContextMenuRequested, this, &CDedorazor::OnThumbMouseContext);
    if (cards->selectionModel()) {
        connect(cards->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { OnThumbItemChanged(); });
    }
    connect(listWidget, &CListWidget::pleaseCrateItemsFromImages, this, &CDedorazor::createItemFromImage);
}

void CDedorazor::connectGridHeader(bool on) {
    CCustomHeaderView* header = listWidget->gridView->header;
    if (on) {
        connect(header, &QHeaderView::sortIndicatorChanged, this, &CDedorazor::OnGridMouseClicked);
        connect(header, &QHeaderView::sectionMoved, this, &CDedorazor::OnSectionMoved);
        connect(header, &QHeaderView::sectionResized, this, &CDedorazor::OnSectionResized);
    } else {
        disconnect(header, &QHeaderView::sectionResized, this, &CDedorazor::OnSectionResized);
        disconnect(header, &QHeaderView::sectionMoved, this, &CDedorazor::OnSectionMoved);
        disconnect(header, &QHeaderView::sortIndicatorChanged, this, &CDedorazor::OnGridMouseClicked);
    }
}
