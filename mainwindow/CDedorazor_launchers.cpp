// Commands that run another part's dialog and apply its outcome to the
// window (currency and date settings, authors), and those that work on the
// open database or the chosen items (image trash, full refresh, statistics
// of the chosen items).
#include "mainwindow/CDedorazor.h"

#include "dialogs/CCurSettingsDlg.h"
#include "dialogs/CCurSettingsDlgWin.h"
#include "dialogs/CPersonsDlgWin.h"
#include "entry/CEntryDlgWin.h"
#include "images/CStorage.h"
#include "mainwindow/CStatusWidget.h"
#include "preview/CItemPreview.h"
#include "preview/PreviewFaces.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/CManagerThumbnailDlg.h"

#include <QDebug>

namespace {

QString t(const char* text) {
    return StaticTranslate::t(QString::fromUtf8(text));
}

} // namespace

void CDedorazor::refreshCurrentPreview() {
    CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    if (!grid || !grid->currentItem()) {
        return;
    }
    // Forgotten, so the change of current item is not skipped as no change.
    lastShownItemIndex = -1;
    OnGridItemChanged(grid->currentItem());
}

void CDedorazor::OnCurSettings() {
    qDebug() << "CDedorazor::OnCurSettings()";
    if (!datafile || !settings || !pStatusWidget || !itemPreview || !itemPreview->statsFace()) {
        qDebug() << "ERR 13241231532453" << (!datafile ? "datafile" : !settings ? "settings" : !pStatusWidget ? "stat"
                                                  : !itemPreview ? "itemPreview" : "itemPreview->statview")
                 << "== NULL";
        return;
    }
    int result = 0;
    {
        AutoSaveSuspension suspended(this);
        auto* dialog = new CCurSettingsDlgWin(datafile, settings, this);
        dialog->exec();
        result = dialog->getContent()->result;
        delete dialog;
        if (result > 0) {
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
    if (itemPreview->isFastEditActive() && edlg && !edlg->isVisible()) {
        OnFastEdit(false);
    }
}

void CDedorazor::OnAuthorsMgr() {
    auto* dialog = new CPersonsDlgWin(this, m_pStorage, settings, datafile);
    dialog->exec();
    delete dialog;
}

void CDedorazor::OnImagesTrash() {
    if (datafile->isDocEmpty()) {
        return;
    }
    const QStringList trash = datafile->getTrashImages();
    const QString text = t("You have") + QLatin1Char(' ') + QString::number(trash.size()) + QLatin1Char(' ') +
                         t("images in Trash") + QStringLiteral("\r\n") + t("Would you like to delete them?");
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
    m_pStorage->fullRemoveCahce();
    const QVector<CDataFile::slinedata*>& records = datafile->doc.records;
    for (int i = 0; i < records.size(); ++i) {
        datafile->calcFormula(records.at(i), i);
    }
    itemPreview->slotStatsRefresh();
    OnChangeStructure(true);
    if (!selectFirsItem()) {
        listWidget->gridView->setCurrentCell(-1, -1);
    }
}

void CDedorazor::OnCalcSelectedItemsStat() {
    OnCalcSelectedItemsStat(false);
}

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

void CDedorazor::slotOnThumbSet() {
    if (datafile->isDocEmpty()) {
        return;
    }
    AutoSaveSuspension suspended(this);
    auto* dialog = new CCManagerThumbnailDlgWin(datafile, datafile->settings ? datafile->settings : settings, this);
    dialog->exec();
    const bool changed = dialog->content->changed;
    delete dialog;
    if (changed && listWidget && listWidget->cardList && listWidget->cardList->isVisible()) {
        OnCatChange();
    }
}
