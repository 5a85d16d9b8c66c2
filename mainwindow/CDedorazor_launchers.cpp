// Commands that run another part's dialog and apply its outcome to the
// window (layout manager, currency and date settings, authors, cards
// manager), and those that work on the open database or the chosen items
// (image trash, full refresh, the cards menu, statistics of the chosen
// items).
#include "mainwindow/CDedorazor.h"

#include "dialogs/CCurSettingsDlg.h"
#include "dialogs/CCurSettingsDlgWin.h"
#include "dialogs/CPersonsDlgWin.h"
#include "entry/CEntryDlgWin.h"
#include "images/CStorage.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "preview/CLayoutManagerDlg.h"
#include "preview/PreviewFaces.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/CManagerThumbnailDlg.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeDoubleButtonVertical.h"
#include "widgets/AweasomePopupMenu.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomeMenuActionWidget.h"

#include <QActionGroup>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include "settings/ProgramText.h"

// Redraws the preview by running the grid's item-change handler again on the item that is already
// current. With no grid or no current item it does nothing, so whatever the preview shows stays
// there.
void CDedorazor::refreshCurrentPreview() {
    CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    if (!grid || !grid->currentItem()) {
        return;
    }
    // Forgotten, so the change of current item is not skipped as no change.
    lastShownItemIndex = -1;
    OnGridItemChanged(grid->currentItem());
}

// Brings preview and grid back in step, trying three cases in turn: the grid's current item, then
// the item shown before if the grid still lists it, and last an empty page with the controls
// updated to match.
void CDedorazor::showListedItem() {
    CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    if (!grid || !datafile || !itemPreview) {
        return;
    }
    // Must be read before the reset below, since the fallback further down needs the old index.
    const int shown = datafile->localData.curItem;
    // Forgotten, so showing the same item again draws its page anew.
    datafile->localData.curItem = -1;
    lastShownItemIndex = -1;
    if (grid->currentItem()) {
        OnGridItemChanged(grid->currentItem());
        return;
    }
    // A rebuilt grid has no current row: the item shown before becomes it
    // again while the grid still lists it.
    const QVector<CDataFile::slinedata*>& records = datafile->doc.records;
    // The range test comes first because the remembered index may be -1 or lie past the end of the
    // records, and at() needs a valid position. A negative row means the grid does not list that
    // key.
    if (shown >= 0 && shown < records.size() && gridRowOfKey(records.at(shown)->key) >= 0) {
        onSelectItem(shown);
        return;
    }
    itemPreview->setCurrentItem(datafile, nullptr);
    itemPreview->setPreviewHTML(QStringLiteral("<html><body></body></html>"), QUrl());
    updateControlStatus(false, false);
}

void CDedorazor::OnLayoutManager() {
    if (!datafile || !settings || !itemPreview) {
        qDebug() << "ERR 32102020" << (!datafile ? "datafile" : !settings ? "settings" : "itemPreview") << "== NULL";
        return;
    }
    // Lives until the function returns, so it spans the dialog as well as the reloading of the
    // layouts after it.
    AutoSaveSuspension suspended(this);
    auto* dialog = new CLayoutManagerDlgWin(datafile, settings, this);
    // The preview follows the editing.
    connect(dialog->content, &CLayoutManagerDlg::previewData, itemPreview,
            qOverload<const CDataFile::layoutType*>(&CItemPreview::OnTemplateChange));
    dialog->exec();
    // Read before the delete, because the content goes away with its dialog.
    const int accepted = dialog->content->accepted;
    delete dialog;
    if (accepted > 0) {
        // When the layout list cannot be loaded, the old layout set is converted and synchronised,
        // and the load is then tried a second time.
        if (!CDataFile::loadLayTemplList(datafile, &datafile->layTemplList)) {
            datafile->convertOldLaySet();
            datafile->convertAndSyncLaySet(false);
            CDataFile::loadLayTemplList(datafile, &datafile->layTemplList);
        }
        if (pStatusWidget) {
            pStatusWidget->addStatus(t("Layout updated..."));
        }
        // The welcome page stays when the grid has no current item.
        itemPreview->setDefaulText();
        refreshCurrentPreview();
        datafile->localData.modified = true;
    }
    // Also after Cancel: this puts the preview back on the stored layout.
    itemPreview->loadMenuTemplates();
}

void CDedorazor::OnCurSettings() {
    qDebug() << "CDedorazor::OnCurSettings()";
    // The statistics face is tested up front because it is used without a further test once the
    // dialog has been accepted.
    if (!datafile || !settings || !pStatusWidget || !itemPreview || !itemPreview->statsFace()) {
        qDebug() << "ERR 13241231532453" << (!datafile ? "datafile" : !settings ? "settings" : !pStatusWidget ? "stat"
                                                  : !itemPreview ? "itemPreview" : "itemPreview->statview")
                 << "== NULL";
        return;
    }
    int result = 0;
    {
        // The inner block ends this suspension before the fast-edit step at the bottom runs.
        AutoSaveSuspension suspended(this);
        auto* dialog = new CCurSettingsDlgWin(datafile, settings, this);
        dialog->exec();
        result = dialog->getContent()->result;
        delete dialog;
        if (result > 0) {
            // Only an entry dialog that already exists is built again; if there was none, none is
            // made here.
            if (edlg) {
                createEdlg();
            }
            pStatusWidget->addStatus(t("Currency, Date Settings updated..."));
            refreshCurrentPreview();
            datafile->localData.modified = true;
            UpdateList(true, false, QString());
            itemPreview->statsFace()->updateStat();
        }
    }
    // Runs whatever the dialog's result was. If fast edit is active but its entry dialog is not on
    // screen, which can also follow from the rebuild above, OnFastEdit is called.
    if (itemPreview->isFastEditActive() && edlg && !edlg->isVisible()) {
        OnFastEdit(false);
    }
}

void CDedorazor::OnAuthorsMgr() {
    // No result is read back from this dialog, so nothing in the window is refreshed here.
    auto* dialog = new CPersonsDlgWin(this, m_pStorage, settings, datafile);
    dialog->exec();
    delete dialog;
}

void CDedorazor::OnImagesTrash() {
    if (datafile->isDocEmpty()) {
        return;
    }
    // The list is taken once and used for both the count in the question and the deletion, so
    // exactly the images counted are the ones passed on.
    const QStringList trash = datafile->getTrashImages();
    if (trash.isEmpty()) {
        inform(t("There are no images in Trash."), t("Message"));
        return;
    }
    const QString text = t("You have") + QLatin1Char(' ') + QString::number(trash.size()) + QLatin1Char(' ') +
                         t("images in Trash") + QStringLiteral("\r\n") + t("Would you like to delete them?");
    // Here 0 is the answer that lets the deletion go ahead; any other value leaves the images
    // alone.
    if (ask(text, t("Question")) == 0) {
        datafile->deleteTrashImages(trash);
    }
}

void CDedorazor::OnRefreshAll() {
    if (!m_pStorage || !datafile || !itemPreview || !listWidget || !listWidget->gridView) {
        qDebug() << "ERR  98143654848" << (!m_pStorage ? "m_pStorage" : !datafile ? "datafile" : !itemPreview ? "itemPreview"
                                                           : !listWidget ? "listWidget" : "listWidget->dataGrid")
                 << "== NULL";
        return;
    }
    // The order matters: the cache is emptied and the formulas are recalculated first, so that the
    // statistics and the rebuilt grid draw on fresh values.
    m_pStorage->fullRemoveCahce();
    datafile->recalcFormulas();
    itemPreview->slotStatsRefresh();
    OnChangeStructure(true);
    // If no first item could be selected, the cell -1, -1 leaves the grid without a current one.
    if (!selectFirsItem()) {
        listWidget->gridView->setCurrentCell(-1, -1);
    }
}

void CDedorazor::OnCalcSelectedItemsStat() {
    OnCalcSelectedItemsStat(false);
}

// Limits the statistics to the visible records when isVis is true, otherwise to the selected ones.
// Negative indexes are rows without a record and are dropped. The subset is handed over before the
// refresh, which would otherwise still count the previous one.
void CDedorazor::OnCalcSelectedItemsStat(bool isVis) {
    if (!itemPreview) {
        return;
    }
    QList<int> subset;
    for (const int index : gridRecordIndexes(isVis)) {
        if (index >= 0) {
            subset.append(index);
        }
    }
    if (IStatsFace* face = itemPreview->statsFace()) {
        face->setRecordSubset(subset);
    }
    itemPreview->slotStatsRefresh();
}

void CDedorazor::OnCalcVisibleItemsStat() {
    OnCalcSelectedItemsStat(true);
}

// Stores the checked card entry as the first view setting and then shows the cards. If no entry is
// checked, the stored value is kept.
void CDedorazor::OnCatChange() {
    // "Default" (-1) stands first, then the stored card layouts by position.
    int checked = -1;
    for (int i = 0; i < cardActions.size(); ++i) {
        if (cardActions.at(i)->isChecked()) {
            checked = i;
            break;
        }
    }
    if (checked >= 0) {
        // Entry positions are one ahead of layout positions because of "Default". The entry at
        // position 0 is stored as "-1", the one at position 2 as "1", which is the second layout.
        const QString value = QString::number(checked - 1);
        QStringList& viewSettings = datafile->doc.viewSettings;
        if (viewSettings.isEmpty()) {
            viewSettings.append(value);
        } else {
            viewSettings[0] = value;
        }
    }
    OnThumb();
}

// Builds the cards menu anew from the stored layouts and returns the point where it should pop up.
// It needs datafile and pTab to be set, and replaces the entries in cardActions, so pointers to
// old entries must not be kept across a call.
QPoint CDedorazor::rebuildCardMenu() {
    const QList<sDBFile> layouts = CManagerThumbnailDlg::getThimbSet(datafile);
    // Stays -1, meaning "Default", unless the stored text is a number that fits the list. With
    // three layouts "2" selects the last, while "3", "-1" or plain text all fall back to
    // "Default".
    int active = -1;
    if (!datafile->doc.viewSettings.isEmpty()) {
        bool ok = false;
        const int stored = datafile->doc.viewSettings.first().trimmed().toInt(&ok);
        if (ok && stored >= 0 && stored < layouts.size()) {
            active = stored;
        }
    }

    for (QAction* action : qAsConst(cardActions)) {
        disconnect(action, &QAction::triggered, this, &CDedorazor::OnCatChange);
        delete action;
    }
    cardActions.clear();
    qDeleteAll(cardSubmenus);
    cardSubmenus.clear();
    delete pCardsGroup;
    pCardsGroup = new QActionGroup(this);
    // Exclusive, so checking one entry unchecks the others and OnCatChange can stop at the first
    // checked one.
    pCardsGroup->setExclusive(true);
    if (!pCardsMenu) {
        pCardsMenu = new AweasomePopupMenu(this);
    }
    // Only removes the rows: the ribbon's two entries belong to the ribbon.
    pCardsMenu->clearActions();
    if (pTab->m_pDetailsMenu) {
        pCardsMenu->setItemHeight(pTab->m_pDetailsMenu->getItemHeight());
    }
    pCardsMenu->setDisableIcon(false);
    pCardsMenu->initStyleSheet();
    for (AweasomeAction* ribbonEntry : {pTab->m_pCardsManagerAction, pTab->m_pCardsScaleAction}) {
        if (ribbonEntry) {
            ribbonEntry->setMinimumHeight(pCardsMenu->getItemHeight());
            pCardsMenu->addAction(static_cast<QAction*>(ribbonEntry));
        }
    }
    pCardsMenu->addSeparator();

    // The card entries borrow icon scale and font from the ribbon's manager entry, so that all
    // rows look alike; without it the tab's scale and the menu's font serve.
    const AweasomeAction* look = pTab->m_pCardsManagerAction;
    const double scale = look ? look->getIconScale() : pTab->getMenuItemScale();
    const QFont font = look ? look->getFontItem() : pCardsMenu->getFontItem();
    // Appends each entry to cardActions in the order of creation, which OnCatChange reads as the
    // position, so "Default" has to be made first. Setting the check mark does not emit triggered,
    // so building the menu changes no setting.
    const auto makeEntry = [&](const QString& text, bool checked) {
        auto* entry = new AweasomeAction(scale, fa::check, text, pCardsGroup, font, this);
        entry->setCheckable(true);
        entry->setChecked(checked);
        cardActions.append(entry);
        connect(entry, &QAction::triggered, this, &CDedorazor::OnCatChange);
        return entry;
    };
    pCardsMenu->addAction(makeEntry(t("Default"), active == -1));

    AweasomeDoubleButtonVertical* button = pTab->m_pThumbDoubleButton;
    const QPoint global = button ? pTab->mapToGlobal(button->pos()) : pTab->mapToGlobal(QPoint());
    // For a button at global 400, 100 that is 60 wide, on a tab 90 high, x is 400 - 30 = 370 and y
    // is 100 + 150 = 250.
    const int x = global.x() - (button ? button->width() : 0) / 2;
    const int y = int(global.y() + pTab->height() * 1.67);
    // The point may lie on no screen at all; then the primary screen is used, and failing that a
    // height of 768.
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const int screenHeight = screen ? screen->geometry().height() : 768;

    // The entries that do not fit on the screen go into a " Next" submenu,
    // which nests the next one when it fills up in turn.
    AweasomePopupMenu* submenu = nullptr;
    int rowHeight = 0;
    int n = 0;
    for (int i = 0; i < layouts.size(); ++i) {
        AweasomeAction* entry = makeEntry(layouts.at(i).name, i == active);
        ++n;
        // Five rows of height are held back. On a screen 768 high with rows of 30, 618 is left: 20
        // layouts need 600 and fit, the 21st needs 630 and opens a submenu. While rowHeight is
        // still 0 the test fails, so the first layout goes into the main menu.
        if (screenHeight - 5 * rowHeight < n * rowHeight) {
            AweasomePopupMenu* parentMenu = submenu ? submenu : pCardsMenu;
            submenu = new AweasomePopupMenu(parentMenu);
            submenu->setTitle(QStringLiteral(" ") + t("Next"));
            submenu->setSettingsFrom(pCardsMenu);
            submenu->initStyleSheet();
            parentMenu->QMenu::addMenu(submenu);
            cardSubmenus.append(submenu);
            submenu->addAction(entry);
            // The entry that opened the submenu is not counted, so with the numbers above a
            // submenu holds 21 entries before the next one starts.
            n = 0;
        } else if (submenu) {
            submenu->addAction(entry);
        } else {
            pCardsMenu->addAction(entry);
            if (rowHeight == 0) {
                // Measured once, after the first layout has been added to the menu; the larger of
                // the menu's item height and the row's own size hint counts.
                const AweasomeMenuActionWidget* row = entry->getWidget();
                rowHeight = qMax(pCardsMenu->getItemHeight(), row ? row->sizeHint().height() : 0);
            }
        }
    }
    return QPoint(x, y - 39);
}

void CDedorazor::OnThumbSelSet() {
    if (!datafile || !pTab) {
        qDebug() << "ERR 32102021" << (!datafile ? "datafile" : "pTab") << "== NULL";
        return;
    }
    // The menu is rebuilt at each opening, so its entries and check mark follow the current
    // layouts and setting.
    const QPoint at = rebuildCardMenu();
    pCardsMenu->popup(at);
}

void CDedorazor::slotOnThumbSet() {
    if (datafile->isDocEmpty()) {
        return;
    }
    AutoSaveSuspension suspended(this);
    auto* dialog = new CCManagerThumbnailDlgWin(datafile, datafile->settings ? datafile->settings : settings, this);
    dialog->exec();
    // Read while the dialog still exists, since its content is deleted with it.
    const bool changed = dialog->content->changed;
    delete dialog;
    // Only a visible card list is redrawn at once; otherwise the menu catches up when it is next
    // opened.
    if (changed && listWidget && listWidget->cardList && listWidget->cardList->isVisible()) {
        // The menu is built anew first, so that a layout deleted in the
        // manager is never chosen from the old entries.
        rebuildCardMenu();
        // Also writes the rebuilt choice back. If "2" was stored and only two layouts remain, the
        // rebuild checks "Default" and "-1" is stored here.
        OnCatChange();
    }
}
