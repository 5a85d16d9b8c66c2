// Which controls make sense in the current state: no database, or a
// database of a given kind with or without a selection.
#include "mainwindow/CDedorazor.h"

#include "database/CDataFile.h"
#include "entry/CEntryDlgWin.h"
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "widgets/CFastEdit.h"
#include "views/CCategoryList.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomeDropDownList.h"
#include "widgets/AweasomeFastSearch.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/ScrollArea.h"

#include <QAction>
#include <QDebug>
#include <QItemSelectionModel>
#include <QLabel>

namespace {

constexpr int kStateStamps = 23;
constexpr int kStateBooks = 100;

// The toolkit's buttons and lists restyle themselves in their own
// setEnabled, which is not virtual: each kind is called through its type.
void enable(QAction* action, bool on) {
    if (action) {
        action->setEnabled(on);
    }
}

void enable(AweasomePushButton* button, bool on) {
    if (button) {
        button->setEnabled(on);
    }
}

void enable(AweasomeDropDownList* list, bool on) {
    if (list) {
        list->setEnabled(on);
    }
}

void enable(QWidget* widget, bool on) {
    if (widget) {
        widget->setEnabled(on);
    }
}

// Whether the grid has a selected cell in a shown column (what
// selectedItemsCount() > 0 says) without listing every selected cell: with
// all rows of a large database selected that list is a million cells, made
// on every save and autosave.
bool hasSelectedCell(const CDataGridView* grid) {
    const QItemSelectionModel* selection = grid->selectionModel();
    if (!selection) {
        return false;
    }
    for (const QItemSelectionRange& range : selection->selection()) {
        const QAbstractItemModel* model = range.model();
        if (!range.isValid() || !model) {
            continue;
        }
        for (int column = range.left(); column <= range.right(); ++column) {
            if (grid->isColumnHidden(column)) {
                continue;
            }
            for (int row = range.top(); row <= range.bottom(); ++row) {
                const Qt::ItemFlags flags = model->flags(model->index(row, column, range.parent()));
                if (flags.testFlag(Qt::ItemIsSelectable) && flags.testFlag(Qt::ItemIsEnabled)) {
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace

void CDedorazor::updateControlStatus(bool isSelectedGrid, bool notSetTableFocus) {
    if (!notSetTableFocus && listWidget) {
        listWidget->gridView->setFocus();
    }
    const bool open = !datafile->isDocEmpty();
    const int kind = open ? datafile->doc.docType : -1;

    enable(pAddButton, open);
    enable(pAddWebButton, open);
    enable(catList, open);
    if (CTab* tab = pTab) {
        enable(tab->m_pPageHome, open);
        enable(tab->m_pSaveButton, open);
        enable(tab->m_pSaveAsList, open);
        enable(tab->m_pPasswordButton, open);
        // Reports and tools.
        enable(tab->m_pReportList, open);
        for (AweasomePushButton* button : {tab->m_pDefaultValuesButton, tab->m_pEditTemplateButton,
                                           tab->m_pUserFilesButton, tab->m_pDBSettingsButton,
                                           tab->m_pCurrencyDateButton}) {
            enable(button, open);
        }
        // The data group.
        enable(tab->m_pFastSearch, open);
        enable(tab->m_pExportList, open);
        enable(tab->m_pImportList, open);
        for (AweasomePushButton* button : {tab->m_pRefreshDBButton, tab->m_pTrashButton, tab->m_pCalculateButton,
                                           tab->m_pReplaceButton}) {
            enable(button, open);
        }
        enable(tab->m_pLayoutList, open);
        enable(tab->m_pStyleList, open);
        enable(tab->m_pAuthorsButton, kind == kStateBooks);
        // Only an empty database can take a backup's place.
        if (open && datafile->doc.records.isEmpty()) {
            enable(tab->m_pBackupButton, true);
        }
    } else {
        qDebug() << "ERR 966273 pTab == NULL";
    }
    enable(pUpdateSelectedAction, kind == kStateBooks);
    enable(pAmazonAction, kind == kStateBooks);
    enable(pSwAction, kind == kStateStamps);
    enable(pPhilorbAction, kind == kStateStamps);

    const bool selected = isSelectedGrid || (listWidget && hasSelectedCell(listWidget->gridView));
    if (pTab && pTab->m_pPrintButton) {
        pTab->m_pPrintButton->setEnabled(selected);
    }
    if (!selected && itemPreview) {
        if (itemPreview->fastEditLabel) {
            itemPreview->fastEditLabel->setPixmap(QPixmap());
        }
        if (edlg && itemPreview->fastEditArea) {
            itemPreview->fastEditArea->hide();
        }
    }

    if (pTab) {
        if (pTab->m_pFilterButton) {
            pTab->m_pFilterButton->setChecked(pDocFilter && pDocFilter->filterId != 0);
        }
        if (pTab->m_pTagsButton) {
            pTab->m_pTagsButton->setChecked(datafile->doc.tagFilterOn);
        }
    }
}
