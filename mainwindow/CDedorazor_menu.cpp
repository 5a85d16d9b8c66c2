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
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeDoubleButtonVertical.h"
#include "widgets/AweasomeDropDownComboBox.h"
#include "widgets/AweasomeDropDownList.h"
#include "widgets/AweasomeFastSearch.h"
#include "widgets/AweasomeLineEdit.h"
#include "widgets/AweasomePopupMenu.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePushButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QDebug>
#include <QLineEdit>
#include <QActionGroup>
#include <QMenu>
#include <QSlider>
#include <functional>
#include "settings/ProgramText.h"

namespace {

using Slot = void (CDedorazor::*)();

// One row of a menu table. The text is a translation key, while the suffix is appended as it
// stands, so " .CSV" stays the same in every language. A separator row has a null slot as well,
// which is never connected.
struct MenuEntry {
    const char* text; // null: a separator
    const char* suffix;
    Slot slot;
    bool enabled;
};

} // namespace

// The order of the table rows is the order in the menu; the eBay submenu and the Amazon and SW
// entries follow after the table. The menu has this window as its parent and is destroyed with it.
// The entries created disabled are also stored in members, so their state can be changed later
// without searching the menu.
void CDedorazor::buildItemMenu() {
    pItemMenu = new QMenu(t("Item"), this);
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
    // Returns null for a separator and otherwise the new action, which belongs to the menu it was
    // added to. The triggered signal carries a checked state, which Qt drops because the slots in
    // the table take no argument.
    const auto add = [this](QMenu* menu, const MenuEntry& e) -> QAction* {
        if (!e.text) {
            menu->addSeparator();
            return nullptr;
        }
        QAction* action = menu->addAction(t(e.text) + QString::fromUtf8(e.suffix));
        connect(action, &QAction::triggered, this, e.slot);
        action->setEnabled(e.enabled);
        return action;
    };
    for (const MenuEntry& e : upper) {
        QAction* action = add(pItemMenu, e);
        // The slot identifies the row, not its text or position, so rows may be moved or renamed
        // freely. Giving two rows the same one of these slots would leave the member pointing at
        // the later action.
        if (e.slot == &CDedorazor::OnBookUpdater) {
            pUpdateSelectedAction = action;
        } else if (e.slot == &CDedorazor::OnStampIdentification) {
            pPhilorbAction = action;
        }
    }

    pEbayMenu = pItemMenu->addMenu(t("Find on eBay"));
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

// Uses the ribbon, the style group and the loaded theme names, so these must exist before the
// call. Entries are appended to the lists without clearing them; a second call would add every
// entry again.
void CDedorazor::buildStyleAndLayoutEntries() {
    // The entries live in the ribbon's Style and Layout lists; both lists
    // also sit in an exclusive group, so a programmatic check (the stored
    // theme and layout at start, a database's theme) leaves one entry checked.
    auto* layoutGroup = new QActionGroup(this);
    layoutGroup->setExclusive(true);
    // Makes one checkable entry and returns null when the list gives no action. It listens to
    // triggered rather than toggled: a programmatic setChecked does not emit triggered, so
    // restoring a stored theme or layout marks the entry without running the command again.
    const auto makeEntry = [this](AweasomeDropDownList* list, const QString& name, QActionGroup* group, Slot slot) {
        QAction* action = list->addAction(fa::check, StaticTranslate::t(name) + QStringLiteral("  "));
        if (!action) {
            return action;
        }
        // An action must be checkable before a check mark can be set on it, and the group can keep
        // only checkable actions exclusive.
        action->setCheckable(true);
        action->setChecked(false);
        group->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // styleActions follows the order of themeNames. A name whose entry could not be made is left
    // out, so positions in the two lists agree only when all entries were made.
    for (const QString& name : qAsConst(settings->style->themeNames)) {
        if (QAction* action = makeEntry(pTab->m_pStyleList, name, pStyleGroup, &CDedorazor::OnStyleChange)) {
            styleActions.append(action);
        }
    }
    // The names are translation keys and their order is the order of layoutActions: with all four
    // made, "Vertical Split" is at 0 and "Horizontal" at 3. Reordering them shifts those
    // positions.
    for (const char* name : {"Vertical Split", "Combined layout", "Vertical", "Horizontal"}) {
        if (QAction* action =
                makeEntry(pTab->m_pLayoutList, QString::fromLatin1(name), layoutGroup, &CDedorazor::OnLayoutChange)) {
            layoutActions.append(action);
        }
    }
}

// Reads the sort box's font and item height and the Style list's menu, so the ribbon must be built
// first. The tree's menu and the Style list's menu may be null and are then skipped, while the
// field menu and the alignment menu must exist.
void CDedorazor::setupRibbonMenus() {
    // The tree's column menu and the grid header's field menu look like the
    // ribbon's sort box; the alignment menu copies the Style list's menu.
    AweasomeDropDownComboBox* sortBox = pTab->m_pSortingBox;
    if (AweasomePopupMenuColumnar* menu = catList->m_pPopupMenu) {
        menu->setFontItem(sortBox->getItemFont());
        menu->setItemHeight(sortBox->getItemHeight());
        menu->setDisableIcon(false);
    }
    fieldListMenu->setVariableName(QStringLiteral("fieldListMenu"));
    fieldListMenu->setFontItem(sortBox->getItemFont());
    fieldListMenu->setItemHeight(sortBox->getItemHeight());
    fieldListMenu->setDisableIcon(false);
    fieldListMenu->setIconScale(0.5);
    fieldListMenu->setAtLeastOneActionGroup(false);
    fieldListMenu->setEnableIconScaleFix(true);
    if (AweasomePopupMenuColumnar* styleMenu = pTab->m_pStyleList->getAlignMenu()) {
        pColumnAlignMenu->setSettingsFrom(styleMenu);
    }
    // Set after the copy from the Style menu, so that this value holds whatever the copied
    // settings contain.
    pColumnAlignMenu->setDisableIcon(true);
}

// Wires the ribbon to this window, the list widget and the item preview, so all of them must exist
// before the call. Most connections go through lambdas, which Qt cannot recognise as duplicates: a
// second call on the same controls would run those commands twice per click. It ends by filling
// the report list, whose entries are connected there.
void CDedorazor::connectRibbon() {
    CTab* tab = pTab;
    struct ButtonSlot {
        QAbstractButton* button;
        Slot slot;
    };
    // Buttons of commands without arguments. clicked(bool) must never pass
    // its state to a command's bool parameter: every command is called
    // through a lambda, and the ones with a parameter are listed below.
    const ButtonSlot buttons[] = {
        {tab->m_pFilterButton, &CDedorazor::OnFilter},
        {tab->m_pTagsButton, &CDedorazor::OnTagsTrig},
        {tab->m_pFastSearch ? tab->m_pFastSearch->getAwesomeBtn_search() : nullptr, &CDedorazor::slotOnSearchSetting},
        {tab->m_pListButton, &CDedorazor::OnList},
        {tab->m_pThumbDoubleButton ? tab->m_pThumbDoubleButton->getButtonOne() : nullptr, &CDedorazor::OnThumb},
        {tab->m_pThumbDoubleButton ? tab->m_pThumbDoubleButton->getButtonTwo() : nullptr, &CDedorazor::OnThumbSelSet},
        {tab->m_pDetailsButton, &CDedorazor::OnDetails},
        {tab->m_pPrintButton, &CDedorazor::OnPrintPreview},
        {tab->m_pStatButton, &CDedorazor::OnStat},
        {tab->m_pSaveButton, &CDedorazor::OnSaveDoc},
        {tab->m_pPasswordButton, &CDedorazor::OnSetPassword},
        {tab->m_pBackupButton, &CDedorazor::manualBackupNow},
        {tab->m_pBackupManagerButton, &CDedorazor::OnBackupManager},
        {tab->m_pDefaultValuesButton, &CDedorazor::OnDataDefValues},
        {tab->m_pEditTemplateButton, &CDedorazor::OnEditTemplate},
        {tab->m_pAuthorsButton, &CDedorazor::OnAuthorsMgr},
        {tab->m_pCurrencyDateButton, &CDedorazor::OnCurSettings},
        {tab->m_pRefreshDBButton, &CDedorazor::OnRefreshAll},
        {tab->m_pTrashButton, &CDedorazor::OnImagesTrash},
        {tab->m_pCalculateButton, &CDedorazor::OnFieldCalculator},
        {tab->m_pReplaceButton, &CDedorazor::OnFieldReplace},
        {tab->m_pPreferencesButton, &CDedorazor::OnPreferences},
        {tab->m_pUserFilesButton, &CDedorazor::OnShowUserFiles},
        {tab->m_pUpdateScriptsButton, &CDedorazor::onForcedUpdate},
        {tab->m_pCheckUpdatesButton, &CDedorazor::onUpdate},
        {tab->m_pUserGuideButton, &CDedorazor::OnManual},
        {tab->m_pAboutButton, &CDedorazor::OnAbout},
        {tab->m_pContactButton, &CDedorazor::OnContact},
        {tab->m_pBugReportButton, &CDedorazor::OnSupport},
    };
    for (const ButtonSlot& entry : buttons) {
        // A control the ribbon did not create is logged and skipped, so one missing button does
        // not stop the rest from being connected. The halves of a double button arrive here as
        // null when the double button itself is null.
        if (!entry.button) {
            qDebug() << "ERR 966270 ribbon button == NULL";
            continue;
        }
        // Copied out of the table because the lambda runs long after this function has returned
        // and the local table is gone. Capturing the entry by reference would leave it dangling.
        const Slot slot = entry.slot;
        connect(entry.button, &QAbstractButton::clicked, this, [this, slot] { (this->*slot)(); });
    }
    // For commands that need a fixed argument or a call of their own. The function type takes no
    // parameter, so the clicked state is dropped here too. A missing button is passed over without
    // a log line.
    const auto onClick = [this](QAbstractButton* button, std::function<void()> command) {
        if (button) {
            connect(button, &QAbstractButton::clicked, this, std::move(command));
        }
    };
    onClick(tab->m_pEditButton, [this] { OnFastEdit(); });
    onClick(tab->m_pOpenButton, [this] { OnOpenDoc(false); });
    onClick(tab->m_pDBSettingsButton, [this] { OnChangeStructure(false); });
    onClick(tab->m_pFeatureRequestButton, [this] { OnRequest(false); });
    onClick(tab->m_pSendLogsButton, [this] { OnSendLogs(false); });

    struct ActionSlot {
        QAction* action;
        Slot slot;
    };
    const ActionSlot actions[] = {
        {tab->m_pCardsManagerAction, &CDedorazor::slotOnThumbSet},
        {tab->m_pCardsScaleAction, &CDedorazor::slotPopupScaleThumbsWrapper},
        {tab->m_pLayoutManagerAction, &CDedorazor::OnLayoutManager},
        {tab->m_pExportAllAction, &CDedorazor::OnExportCSV},
        {tab->m_pExportVisibleAction, &CDedorazor::OnExportCSVVisible},
        {tab->m_pSendDropboxAction, &CDedorazor::OnSendDropBox},
        {tab->m_pImportColnectAction, &CDedorazor::onImportColnect},
        {tab->m_pImportCSVAction, &CDedorazor::OnImportCSV},
        {tab->m_pSyncColnectAction, &CDedorazor::onSyncColnect},
    };
    for (const ActionSlot& entry : actions) {
        if (!entry.action) {
            qDebug() << "ERR 966271 ribbon action == NULL";
            continue;
        }
        const Slot slot = entry.slot;
        // The window is the context object of the connection, so Qt removes the lambda when the
        // window is destroyed and it cannot run on a dead object.
        connect(entry.action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    }
    // The cloud import reports whether it fetched a database; the ribbon ignores that.
    if (tab->m_pImportDropboxAction) {
        connect(tab->m_pImportDropboxAction, &QAction::triggered, this, [this] { onSyncDropBox(); });
    }
    // Save As and Save Template drop any earlier receiver first.
    if (tab->m_pSaveAsAction) {
        // Null receiver and method match every connection of this signal, including those made
        // elsewhere. The call must therefore stay before the connect below, or it would remove the
        // new connection as well.
        disconnect(tab->m_pSaveAsAction, &QAction::triggered, nullptr, nullptr);
        connect(tab->m_pSaveAsAction, &QAction::triggered, this, [this] { OnSaveCopy(false); });
    }
    if (tab->m_pSaveTemplateAction) {
        disconnect(tab->m_pSaveTemplateAction, &QAction::triggered, nullptr, nullptr);
        connect(tab->m_pSaveTemplateAction, &QAction::triggered, this, &CDedorazor::OnSaveTemplate);
    }

    // The sort boxes go to slotSubSorting through setupSorting: the sort
    // code takes that connection off while it fills and selects the boxes.
    if (tab->m_pFastSearch && tab->m_pFastSearch->lineEdit) {
        // textEdited is emitted for typing only, not for setText, so code that fills or clears the
        // search box does not start a search.
        connect(tab->m_pFastSearch->lineEdit, &QLineEdit::textEdited, this, &CDedorazor::slotOnSearch);
    }
    if (tab->m_pRowButton) {
        connect(tab->m_pRowButton, &QAbstractButton::clicked, listWidget, &CListWidget::slotPopupScaleGrid);
    }
    if (tab->m_pStatManagerAction) {
        connect(tab->m_pStatManagerAction, &QAction::triggered, itemPreview, &CItemPreview::slotStatsDialog);
    }
    if (tab->m_pRefreshButton) {
        connect(tab->m_pRefreshButton, &QAbstractButton::clicked, itemPreview, &CItemPreview::slotStatsRefresh);
    }
    // The list is passed with null entries when the ribbon lacks one of these buttons, so the
    // receiver has to cope with null anchors.
    listWidget->setScaleAnchors({tab->m_pThumbDoubleButton,
                                 tab->m_pThumbDoubleButton ? tab->m_pThumbDoubleButton->getButtonOne() : nullptr,
                                 tab->m_pRowButton});
    fillReportList();
}

// Appends without clearing the list, so it should run once per list. The text and its detail are
// translated separately and then joined, for example "Full report (for all visible items)", which
// lets each part be its own translation key.
void CDedorazor::fillReportList() {
    if (!pTab->m_pReportList) {
        qDebug() << "ERR 966272 m_pReportList == NULL";
        return;
    }
    struct ReportEntry {
        const char* text;
        const char* detail; // shown in brackets after the text
        Slot slot;
    };
    const ReportEntry entries[] = {
        {"Advanced Report", nullptr, &CDedorazor::OnTACT},
        {"Checklist Wizard", nullptr, &CDedorazor::slotOnContentList},
        {"Cards Wizard", nullptr, &CDedorazor::slotOnCards},
        {"PDF List Report", nullptr, &CDedorazor::genPDFReport},
        {"Full report", "for all visible items", &CDedorazor::OnGenFullPDFReport},
        {"HTML Report", "browsable collection", &CDedorazor::genHTMLReport},
    };
    for (const ReportEntry& e : entries) {
        QString text = t(e.text);
        if (e.detail) {
            text += QStringLiteral(" (") + t(e.detail) + QStringLiteral(")");
        }
        // An entry the list could not create is skipped. The slot is copied for the lambda because
        // the table is local to this function.
        if (AweasomeAction* action = pTab->m_pReportList->addAction(text)) {
            const Slot slot = e.slot;
            connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        }
    }
}

// Connects the item preview, the tree, the grid and the card list, all of which must exist by
// then. Like connectRibbon it is meant to run once per set of views, since repeated connections
// would deliver each signal several times.
void CDedorazor::connectViews() {
    connect(itemPreview, &CItemPreview::imageClicked, this, &CDedorazor::itemViewImageClicked);
    connect(itemPreview, &CItemPreview::signalLoadTemplate, this, &CDedorazor::OnUpdateTemplatesSet);
    connect(catList, &CCategoryList::itemSelected, this, &CDedorazor::OnCatItemSelected);
    // Qt emits this signal only while the widget's context menu policy is Qt::CustomContextMenu;
    // with another policy the slot is not reached.
    connect(catList, &QWidget::customContextMenuRequested, this, &CDedorazor::OnThreeMouseContext);
    connect(catList, &CCategoryList::signalItemDoubleClicked, this, &CDedorazor::OnThumbItemDoubleClickedCheck);
    connect(listWidget->cardScaleSlider, &QSlider::valueChanged, this, &CDedorazor::slotScaledThumbs);
    connect(listWidget->rowHeightSlider, &QSlider::valueChanged, this, &CDedorazor::slotScaledGrid);
    CDataGridView* grid = listWidget->gridView;
    connect(grid, &CDataGridView::itemDoubleClicked, this, &CDedorazor::OnGridItemDoubleClicked);
    connect(grid, &CDataGridView::mousePressEventSignal, this, &CDedorazor::OnGridListMouseClick);
    connect(grid->header, &CCustomHeaderView::mousePressEventSignal, this, &CDedorazor::OnGridMouseClick);
    // The header's sort, move and resize signals are connected through a switchable helper, unlike
    // the mouse signal above, which stays connected when the helper turns the others off.
    connectGridHeader(true);
    connectCurrentItemSignals(true);
    connect(grid, &CDataGridView::signalSelectAllStart, this, &CDedorazor::selectAllStart);
    connect(grid, &CDataGridView::signalSelectAllEnd, this, &CDedorazor::selectAllEnd);
    CListView* cards = listWidget->cardList;
    connect(cards, &CListView::signalSelectAllStart, this, &CDedorazor::selectAllStart);
    connect(cards, &CListView::signalSelectAllEnd, this, &CDedorazor::selectAllEnd);
    // The lambda drops the model index that doubleClicked carries, so the command is called
    // without arguments.
    connect(cards, &QAbstractItemView::doubleClicked, this, [this] { OnThumbItemDoubleClicked(); });
    connect(cards, &QWidget::customContextMenuRequested, this, &CDedorazor::OnThumbMouseContext);
    // createItemFromImage is overloaded, so the version taking a QStringList has to be named
    // explicitly for the connection to compile.
    connect(listWidget, &CListWidget::pleaseCrateItemsFromImages, this, qOverload<QStringList>(&CDedorazor::createItemFromImage));
}

// Switches the three header signals together, so a caller can change the header in code without
// the slots reacting. Calls must alternate: turning it on twice makes each slot run twice per
// signal, while a single call to turn it off removes all duplicates. Member function pointers are
// used instead of lambdas because disconnect has to find the same connection again.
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
