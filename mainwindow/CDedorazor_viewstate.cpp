// The look a database carries in its property map (theme, tag filter, view
// mode, quick-search fields, splitter sizes, sort), restored in a fixed
// order right after the file was read.
#include "mainwindow/CDedorazor.h"

#include "mainwindow/CStatusWidget.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "images/CStorage.h"
#include "preview/CItemPreview.h"
#include "preview/PreviewFaces.h"
#include "views/CCategoryList.h"
#include "views/CCustomHeaderView.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomeAction.h"

#include <QAction>
#include <QDebug>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSplitter>
#include "settings/ProgramText.h"

namespace {

// The map's insert-on-read access: an absent key is added empty.
QString prop(CDataFile* db, const char* key) {
    return db->doc.docProperties[QString::fromLatin1(key)];
}

// Splits the stored per-field parts at a "#" that starts the next part
// ("true[|]" or "false[|]"), so a value holding "#" stays whole.
QStringList splitTagFilter(const QString& values) {
    static const QRegularExpression boundary(QStringLiteral("#(?=(true|false)\\[\\|\\])"));
    return values.split(boundary);
}

void restoreTagFilter(CDataFile* db) {
    const QString enabled = prop(db, "tagFilterEna");
    const QString values = prop(db, "filterEnaAndVal");
    if (enabled.isEmpty() || values.isEmpty()) {
        return;
    }
    if (enabled != QLatin1String("true")) {
        db->doc.tagFilterOn = false;
        return;
    }
    db->doc.tagFilterOn = true;
    const QStringList parts = splitTagFilter(values);
    if (parts.size() != db->doc.docHeader.size() || parts.isEmpty()) {
        return;
    }
    for (int i = 0; i < parts.size(); ++i) {
        const QStringList items = parts.at(i).split(QStringLiteral("[|]"));
        if (items.size() < 2) {
            continue;
        }
        CDataFile::sdtype& field = db->doc.docHeader[i];
        field.catFilterOn = items.at(0) == QLatin1String("true");
        field.catFilter.clear();
        const QString chosen = items.at(1);
        if (chosen.isEmpty()) {
            continue;
        }
        if (!chosen.contains(QStringLiteral("[,]"))) {
            field.catFilter.append(chosen);
            continue;
        }
        for (const QString& piece : chosen.split(QStringLiteral("[,]"))) {
            if (!piece.isEmpty()) {
                field.catFilter.append(piece);
            }
        }
    }
}

} // namespace

void CDedorazor::restoreViewState() {
    restoreTagFilter(datafile);
    datafile->localData.curItem = -1;
    lastShownItemIndex = -1;
    if (itemPreview) {
        itemPreview->setCurrentItem(datafile, nullptr);
    }

    bool isNumber = false;
    // Indexes from the file are clamped to their lists: theme 0, quick-search
    // field 0 and no filter stand in for values out of range.
    int theme = prop(datafile, "StyleID").toInt(&isNumber);
    if (!isNumber || theme < 0 || (!styleActions.isEmpty() && theme >= styleActions.size())) {
        theme = 0;
    }
    // The entry form is not needed for the first painted rows: the open makes
    // it a second after its first item's page, or the first command that
    // works on it does (endOpenDoc, ensureForm). A form in the
    // fast-edit panel shows with that item, and an old file's conversion
    // works on the form: those make it here, as ever.
    formPending = !(itemPreview && itemPreview->isFastEditActive()) && !datafile->isOldVersionBD();
    ++formRound;
    if (formPending) {
        // The old database's form goes now, so the theme does not build it anew.
        deleteEdlg();
    }
    {
        const QScopedValueRollback<bool> keepSheets(keepMatchingSheets, true);
        OnApplyStyle(theme, true);
    }
    // From now on this database's views may change sheets: the next open
    // sets them all again.
    sheetsTheme = -1;
    if (!formPending) {
        createEdlg();
    }
    pStatusWidget->updateLastStatus(t("Loading database...") + t("done"));

    const QString filterId = prop(datafile, "filterId");
    const QString lastFilterId = prop(datafile, "lastFilterId");
    if (!filterId.isEmpty() && !lastFilterId.isEmpty()) {
        const int filters = datafile->doc.filters.size() + 2; // none, the search, the named ones
        const int id = filterId.toInt();
        const int lastId = lastFilterId.toInt();
        datafile->localData.lastFilterId = lastId >= 0 && lastId < filters ? lastId : 0;
        datafile->localData.filterId = id >= 0 && id < filters ? id : 0;
    }

    if (catList) {
        // The menu's own choice and the stored one build the tree once.
        const CCategoryList::RebuildBatch batch(catList);
        catList->updateMenu(datafile);
        if (!catList->catActions.isEmpty()) {
            const int entry = qMin(qMax(datafile->doc.catFieldIndex, 0), catList->catActions.size() - 1);
            catList->catActions.at(entry)->trigger();
        }
    }

    // The day's backup follows once the open is over (endOpenDoc).
    backupAfterOpen = datafile->getCFilePath() + QLatin1Char('/') + datafile->getCFileName();

    if (prop(datafile, "dataViewer") == QLatin1String("Thumb")) {
        OnList();
        OnThumb();
    } else {
        OnList();
    }
    UpdateList(false, false, QString());

    const QString fieldIds = prop(datafile, "fastSearchParam.fieldid");
    const QString op = prop(datafile, "fastSearchParam.op");
    if (fieldIds.isEmpty() || op.isEmpty()) {
        const QStringList& list = quickSearch.fieldIds;
        datafile->doc.docProperties[QStringLiteral("fastSearchParam.fieldid")] =
            list.isEmpty() ? QString::number(quickSearch.fieldIndex) : list.join(QStringLiteral("[,]"));
        datafile->doc.docProperties[QStringLiteral("fastSearchParam.op")] = QString::number(int(quickSearch.op));
    } else {
        quickSearch.fieldIds.clear();
        if (!fieldIds.contains(QStringLiteral("[,]"))) {
            bool isIndex = false;
            const int index = fieldIds.toInt(&isIndex);
            quickSearch.fieldIndex = isIndex && index >= 0 && index < datafile->doc.docHeader.size() ? index : 0;
        } else {
            quickSearch.fieldIndex = 0;
            quickSearch.fieldIds = fieldIds.split(QStringLiteral("[,]"));
        }
        const int code = op.toInt();
        if (code >= CDataFile::foEqual && code <= CDataFile::foEndsWith) {
            quickSearch.op = CDataFile::FILTERS_OP(code);
        }
    }

    const QStringList geometry = prop(datafile, "Geometry").split(QLatin1Char('#'));
    if (geometry.size() == 4) {
        const int layout = settings->windowLayout;
        if (layout >= 0 && layout < layoutActions.size()) {
            layoutActions.at(layout)->setChecked(true);
            layoutActions.at(layout)->trigger();
        }
        pMainSplitter->setSizes({geometry.at(0).toInt(), geometry.at(1).toInt()});
        pRightSplitter->setSizes({geometry.at(2).toInt(), geometry.at(3).toInt()});
    }

    if (itemPreview) {
        if (IStatsFace* stats = itemPreview->statsFace()) {
            stats->loadItemsDiagram();
            stats->setDrawingAllowed(true);
            stats->clearCache(false);
            stats->updateStat();
        }
    }

    const QString details = prop(datafile, "details");
    if (details == QLatin1String("Stat")) {
        OnStat();
    } else if (details.isEmpty() || details == QLatin1String("Details")) {
        OnDetails();
    }

    pStorageSettings->thumbsPerRecord = datafile->doc.thumbCount;
    pStorageSettings->previewQuality = datafile->doc.previewQuality;
    pStorageSettings->titleField = datafile->doc.titleField;
    m_pStorage->setThumbsPerRecord(datafile->doc.thumbCount);
    m_pStorage->setPreviewQuality(datafile->doc.previewQuality);
    m_pStorage->setTitleField(datafile->doc.titleField);

    if (datafile->isOldVersionBD()) {
        OnChangeStructure(true);
    }

    CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    if (grid && grid->header && grid->header->count() > 0) {
        int column = datafile->doc.sortState & 0xFFFF;
        column = qMin(column, grid->header->count() - 1);
        const Qt::SortOrder order = (datafile->doc.sortState & 0x10000) ? Qt::DescendingOrder : Qt::AscendingOrder;
        connectGridHeader(false);
        // The stored sub-sort orders the rows first; the stable main sort
        // keeps that order among equal values.
        sortGridWithSubSort(column, order);
        grid->layOutPendingRows();
        connectGridHeader(true);
    }
    slotSubSortingList();
    datafile->localData.modified = false;
}
