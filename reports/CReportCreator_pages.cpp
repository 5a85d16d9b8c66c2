// Keeping the pages and blocks strips and the document in step: filling the
// strips, choosing the page or block shown, adding, deleting and editing
// pages and blocks, taking over a reordering, and placing a block on a page.
#include "reports/CReportCreator.h"

#include "reports/CIconList.h"
#include "reports/CPaperSizeDlg.h"
#include "reports/CPaperSizeDlgWin.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "reports/CReportPE.h"
#include "reports/CReportPEPages.h"
#include "settings/StaticTranslate.h"
#include "widgets/CInfoDlgWin.h"

#include <QLineEdit>
#include <QPushButton>
#include "settings/ProgramText.h"

namespace {

// Text for the count badge of a page tile: a repeat count of 0 shows the infinity sign, 3 shows
// "3".
QString countTextOf(const CREPage* page) {
    return page->repeatCount == 0 ? QString(QChar(0x221E)) : QString::number(page->repeatCount);
}

// Page sizes are kept in quarter millimetres, so an inch is 101.6 units; a page 840 wide is 210
// mm, or about 8.27 inches.
constexpr double kUnitsPerInch = 4 * 25.4;

} // namespace

// Creates the group on first use, so callers always get a valid list, though it may hold no pages.
// The reference points into the document itself: assigning to it or removing from it changes the
// document.
QVector<CREPage*>& CReportCreator::firstGroup() {
    if (pageEditor->groups.isEmpty()) {
        pageEditor->groups.append(new QVector<CREPage*>);
    }
    return *pageEditor->groups.first();
}

void CReportCreator::init() {
    updatePagesList();
    pagesPanel->pagesList->setCurrentItemByPData(pageEditor->currentPage, true);
    pagesPanel->blocksList->setCurrentItemByPData(pageEditor->currentPage, true);
    updateStates();
    // Taken last, because filling the strips goes through firstGroup(), which may add an empty
    // group to the document.
    m_savedBytes = documentBytes();
}

// Rebuilds both strips from the document. Each tile carries its page or block as a bare pointer in
// pData, which the handlers cast back, so a page must leave the document and the strips be rebuilt
// before it is freed. The old tiles and their selection are lost: callers choose the current entry
// again and must not use a tile fetched earlier.
void CReportCreator::updatePagesList() {
    CIconList* pages = pagesPanel->pagesList;
    CIconList* blocks = pagesPanel->blocksList;
    pages->clear();
    blocks->clear();
    for (CREPage* page : qAsConst(firstGroup())) {
        CILItem* tile = pages->addItem(page->name, 0, page);
        tile->pData = page;
        tile->countText = countTextOf(page);
    }
    for (CREPage* block : qAsConst(pageEditor->blocks)) {
        CILItem* tile = blocks->addItem(block->name, 0, nullptr);
        tile->pData = block;
    }
    pages->update();
    blocks->update();
}

// Derives the button states from the selected items and the chosen tiles, so it has to run after
// the strips and the current page are settled; the handlers here call it near their end.
void CReportCreator::updateStates() {
    QList<CREPageItem*> sel;
    if (pageEditor->currentPage) {
        pageEditor->currentPage->getSelected(sel, false);
    }
    for (QPushButton* b : {deleteButton, frontButton, backButton}) {
        b->setEnabled(!sel.isEmpty());
    }
    const bool pageChosen = pagesPanel->pagesList->getSelectedItem() != nullptr;
    // The last page cannot be deleted; OnDelPage checks the same limit again.
    pagesPanel->deletePagesButton->setEnabled(pageChosen && firstGroup().size() > 1);
    pagesPanel->pagesPropertiesButton->setEnabled(pageChosen);
    const bool blockChosen = pagesPanel->blocksList->getSelectedItem() != nullptr;
    pagesPanel->deleteBlockButton->setEnabled(blockChosen);
    pagesPanel->blockPropertiesButton->setEnabled(blockChosen);
}

// Shared by both strips: the chosen entry may be a page or a block, and both strips are given the
// same pointer. Choosing the entry already shown only refreshes the marks and buttons.
void CReportCreator::OnPageSelected(CILItem* tile) {
    if (!tile || !tile->pData) {
        return;
    }
    auto* chosen = static_cast<CREPage*>(tile->pData);
    pagesPanel->pagesList->setCurrentItemByPData(chosen, true);
    pagesPanel->blocksList->setCurrentItemByPData(chosen, true);
    if (chosen != pageEditor->currentPage) {
        CREPage* previous = pageEditor->currentPage;
        if (previous) {
            // The block items of a block just edited show its new picture.
            previous->generateThumbnail(false);
            // Items that show a block hold their own copy of its picture, so leaving the block is
            // the moment to hand the new one to each item with its key, in every group. An empty
            // key matches nothing.
            const QString key = pageEditor->blockKey(previous);
            for (QVector<CREPage*>* group : qAsConst(pageEditor->groups)) {
                for (CREPage* page : qAsConst(*group)) {
                    for (CREPageItem* frame : qAsConst(page->items)) {
                        CREPageItem* c = frame->content;
                        if (!key.isEmpty() && c && c->type == CREPageItem::ItBlock && c->fieldId == key) {
                            c->blockThumbnail = previous->thumbnail;
                        }
                    }
                }
            }
        }
        pageEditor->setCurrentPage(chosen);
        pageEditor->updateView();
        OnPageSelectionChanged();
    }
    updateStates();
}

void CReportCreator::OnAddPage() {
    QVector<CREPage*>& group = firstGroup();
    // A new page takes the size of the first page; with none to copy it gets 840 x 1188 units,
    // which is A4 (210 x 297 mm).
    const QSizeF size = group.isEmpty() ? QSizeF(840, 1188) : QSizeF(group.first()->width, group.first()->height);
    const QString name = t("Pages") + QStringLiteral(" ") + QString::number(group.size() + 1);
    CREPage* page = pageEditor->addPage(size, name);
    updatePagesList();
    // Clearing the other strip leaves one entry chosen across both, so updateStates() enables the
    // buttons of the pages strip only.
    pagesPanel->blocksList->clearSel();
    pagesPanel->pagesList->setCurrentItemByPData(page, true);
    pageEditor->setCurrentPage(page);
    pageEditor->updateView();
    OnPageSelectionChanged();
    updateStates();
}

bool CReportCreator::confirmDelete() {
    const QString text = t("Are You sure?") + QStringLiteral("\r\n") + t("Do You want to delete selected item?");
    return CInfoDlgWin::showAskMessageBox(t("Question"), text, settings, this, nullptr, false) == 0;
}

void CReportCreator::OnDelPage() {
    // Takes over the order the strip shows first, so that group.first() below is the page the user
    // sees at the front.
    setPageOrderFromPagesList();
    QVector<CREPage*>& group = firstGroup();
    if (group.size() < 2) {
        return;
    }
    CILItem* tile = pagesPanel->pagesList->getSelectedItem();
    if (!tile || !tile->pData || !confirmDelete()) {
        return;
    }
    auto* page = static_cast<CREPage*>(tile->pData);
    // At least two pages were counted above, so one remains and first() is valid.
    group.removeOne(page);
    pageEditor->setCurrentPage(group.first());
    updatePagesList();
    pagesPanel->pagesList->setCurrentItemByPData(pageEditor->currentPage, true);
    pageEditor->updateView();
    OnPageSelectionChanged();
    updateStates();
    // Freed last: until here the editor or the old tiles could still refer to the page.
    delete page;
}

// Edits name and size, and for pages the repeat count, in one modal dialog. Sizes are shown in
// inches and turned back into page units on acceptance; any result other than 0 leaves the page
// untouched.
void CReportCreator::applyPaperDialog(CREPage* page, bool withPages) {
    auto* win = new CPaperSizeDlgWin(settings, this, true, -5);
    CPaperSizeDlg* d = win->content;
    d->m_pWidth->setText(QString::number(page->width / 101.6, 'f', 2));
    d->m_pHeight->setText(QString::number(page->height / 101.6, 'f', 2));
    d->selPaperCombo();
    d->m_pTitle->setText(page->name);
    if (withPages) {
        d->m_nPages = page->repeatCount;
        d->addSeqCombo();
    }
    win->exec();
    if (d->m_nResult == 0) {
        page->name = d->m_pTitle->text();
        page->setPageSize(QSizeF(d->m_dWidth * kUnitsPerInch, d->m_dHeight * kUnitsPerInch));
        if (withPages) {
            page->repeatCount = d->m_nPages;
        }
        pageEditor->OnZoomNormal();
        CIconList* strip = withPages ? pagesPanel->pagesList : pagesPanel->blocksList;
        // Updates the selected tile in place instead of rebuilding the strips, which keeps the
        // selection.
        if (CILItem* tile = strip->getSelectedItem()) {
            tile->name = page->name;
            if (withPages) {
                tile->countText = countTextOf(page);
            }
            tile->update();
        }
    }
    delete win;
}

void CReportCreator::OnPageProp() {
    setPageOrderFromPagesList();
    CILItem* tile = pagesPanel->pagesList->getSelectedItem();
    if (!tile || !tile->pData) {
        return;
    }
    // The tile only proves that something is chosen; the page edited is the editor's current one.
    // This relies on selection and current page being changed together, as OnPageSelected() does.
    applyPaperDialog(pageEditor->currentPage, true);
}

// Reads the tiles container by container and makes that sequence the page order: tiles standing as
// C, A, B turn pages A, B, C into C, A, B.
void CReportCreator::setPageOrderFromPagesList() {
    QVector<CREPage*> order;
    for (const CILContainer* c : qAsConst(pagesPanel->pagesList->containers)) {
        for (const CILItem* tile : c->tiles) {
            if (tile && tile->pData) {
                order.append(static_cast<CREPage*>(tile->pData));
            }
        }
    }
    // A strip that lost an entry never drops a page of the document.
    if (order.size() == firstGroup().size()) {
        firstGroup() = order;
    }
}

void CReportCreator::OnListDrop() {
    setPageOrderFromPagesList();
}

void CReportCreator::OnAddBlock() {
    auto* win = new CPaperSizeDlgWin(settings, this, true, -5);
    CPaperSizeDlg* d = win->content;
    d->selPaperCombo();
    win->exec();
    if (d->m_nResult != 0) {
        delete win;
        return;
    }
    // Name and size are copied out before the window is deleted, since the dialog content is
    // reached through it.
    const QString name = d->m_pTitle->text();
    const QSizeF size(d->m_dWidth * kUnitsPerInch, d->m_dHeight * kUnitsPerInch);
    delete win;
    CREPage* block = pageEditor->addBlock(size, name);
    updatePagesList();
    pagesPanel->pagesList->clearSel();
    pagesPanel->blocksList->setCurrentItemByPData(block, true);
    pageEditor->setCurrentPage(block);
    pageEditor->updateView();
    OnPageSelectionChanged();
    updateStates();
}

void CReportCreator::OnDelBlock() {
    setBlockOrderFromBlocksList();
    CILItem* tile = pagesPanel->blocksList->getSelectedItem();
    if (!tile || !tile->pData || !confirmDelete()) {
        return;
    }
    auto* block = static_cast<CREPage*>(tile->pData);
    const QString key = pageEditor->blockKey(block);
    // Block items showing it go from every page of every group, so no item
    // keeps pointing at the freed block.
    for (QVector<CREPage*>* group : qAsConst(pageEditor->groups)) {
        for (CREPage* page : qAsConst(*group)) {
            // Matches are collected first, because removing them from page->items inside the loop
            // would disturb the iteration.
            QList<CREPageItem*> gone;
            for (CREPageItem* frame : qAsConst(page->items)) {
                CREPageItem* c = frame->content;
                if (c && c->type == CREPageItem::ItBlock && (c->fieldId == key || c->block == block)) {
                    gone.append(frame);
                }
            }
            if (page == pageEditor->currentPage) {
                // The editor must drop its references to these frames before they are freed; only
                // the page on show needs this.
                pageEditor->forgetFrames(gone);
            }
            for (CREPageItem* frame : qAsConst(gone)) {
                page->items.removeOne(frame);
                delete frame;
            }
        }
    }
    pageEditor->blocks.removeOne(block);
    // The editor returns to the first page, so the group must not be empty here. The block itself
    // is freed at the very end, once strips and editor no longer show it.
    pageEditor->setCurrentPage(firstGroup().first());
    updatePagesList();
    pagesPanel->pagesList->setCurrentItemByPData(pageEditor->currentPage, true);
    pageEditor->updateView();
    OnPageSelectionChanged();
    updateStates();
    delete block;
}

void CReportCreator::OnBlockProp() {
    setBlockOrderFromBlocksList();
    CILItem* tile = pagesPanel->blocksList->getSelectedItem();
    if (!tile || !tile->pData) {
        return;
    }
    applyPaperDialog(pageEditor->currentPage, false);
}

// Block counterpart of setPageOrderFromPagesList(): the order is taken over only when the strip
// holds as many entries as the document, otherwise the document keeps its own.
void CReportCreator::setBlockOrderFromBlocksList() {
    QVector<CREPage*> order;
    for (const CILContainer* c : qAsConst(pagesPanel->blocksList->containers)) {
        for (const CILItem* tile : c->tiles) {
            if (tile && tile->pData) {
                order.append(static_cast<CREPage*>(tile->pData));
            }
        }
    }
    if (order.size() == pageEditor->blocks.size()) {
        pageEditor->blocks = order;
    }
}

void CReportCreator::OnBlockDrop() {
    setBlockOrderFromBlocksList();
}

void CReportCreator::OnBlockItemDropped(CILItem* tile, QPoint globalPos) {
    if (!tile) {
        return;
    }
    const QPoint at = pageEditor->mapFromGlobal(globalPos);
    // Drops outside the editor, or on its outermost left and top pixel, are ignored: with a width
    // of 600, x from 1 to 599 counts.
    if (at.x() < 1 || at.x() >= pageEditor->width() || at.y() < 1 || at.y() >= pageEditor->height()) {
        return;
    }
    auto* block = static_cast<CREPage*>(tile->pData);
    // A block goes onto pages only. While a block is being edited nothing can be dropped, so
    // blocks never nest through this path, and a tile from the pages strip is refused.
    if (!block || pageEditor->blocks.contains(pageEditor->currentPage) || firstGroup().contains(block) ||
        !pageEditor->blocks.contains(block)) {
        return;
    }
    // The picture is redrawn before it is copied, so the new item shows the block's present
    // content. The item stores the key as well as the pointer; OnPageSelected() finds it by key,
    // OnDelBlock() by either.
    block->generateThumbnail(false);
    CREPageItem* c = pageEditor->addBlockItem(block, pageEditor->viewport()->mapFrom(pageEditor, at));
    c->fieldId = pageEditor->blockKey(block);
    c->blockThumbnail = block->thumbnail;
    c->block = block;
    pageEditor->viewport()->update();
}
