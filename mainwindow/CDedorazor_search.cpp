// The search, filter and tag commands of the ribbon: the quick search with
// its delayed refresh, the "Search Settings" prompt, the Filter Editor and
// the tags filter; and the thumbnail rebuild, the user files folder and the
// default values form.
#include "mainwindow/CDedorazor.h"

#include "dialogs/CDataFilterDlg.h"
#include "dialogs/CDataFilterDlgWin.h"
#include "dialogs/CTagsDlg.h"
#include "dialogs/CTagsDlgWin.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "images/CStorage.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "platform/DesktopServices.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/FileFunctions.h"
#include "settings/StaticTranslate.h"
#include "views/CCategoryList.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeFastSearch.h"
#include "widgets/AweasomeLineEdit.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CInfoDlg.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CProgressDialog.h"
#include "widgets/CheckBoxCEListWidget.h"
#include "widgets/CheckboxListWidgetItem.h"
#include "widgets/InertText.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimerEvent>
#include <QUrl>
#include "settings/ProgramText.h"

namespace {

// These keys index docProperties, a text map, so numbers and flags are stored as strings. The
// quick search passes its state through them: slotOnSearch stores the typed text, timerEvent reads
// it back to pick the kind of refresh, and the settings prompt writes the fields and the operator
// that loadQuickSearchFields parses.
const QString ignoreDiaeresisKey = QStringLiteral("Ignore diaeresis");
const QString searchedStringKey = QStringLiteral("searchedString");
const QString fieldIdsKey = QStringLiteral("fastSearchParam.fieldid");
const QString opKey = QStringLiteral("fastSearchParam.op");

// Number, Integer, Date, String, Text, Category, Fixed Category, Tags,
// Rating, Authors, Formula, Location and Time, by type code.
constexpr quint32 searchableTypes = 0x1E79F;

// The range test comes first because shifting a 32-bit value by a negative count, or by 32 and
// more, is undefined. Type 4 finds bit 4 set and passes; type 5 finds bit 5 clear and is left out
// of the prompt.
bool searchable(int type) {
    return type >= 0 && type <= 16 && (searchableTypes >> type) & 1;
}

// The list rows keep their state against Qt's own item updates; a change
// lifts that guard for its own call only.
void setRowChecked(CheckboxListWidgetItem* item, bool on) {
    item->setSkipSetCheckState(false);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    item->setSkipSetCheckState(true);
}

// The test is for any text at all, not for a number: ignoreDiaeresisChecked writes "1" for on and
// an empty string for off, and a missing key reads as empty too.
bool searchIgnoresDiaeresis(const CDataFile* db) {
    return !db->doc.docProperties.value(ignoreDiaeresisKey).isEmpty();
}

// "true[|]A[,]B" per field definition, joined by "#".
QString tagFilterText(const CDataFile* db) {
    // Every field adds a part, even with its filter off and no tags, so the position of a part
    // equals the field's index in docHeader. Two fields, the first on with A and B and the second
    // off, give "true[|]A[,]B#false[|]".
    QStringList parts;
    for (const CDataFile::sdtype& def : db->doc.docHeader) {
        parts << QLatin1String(def.catFilterOn ? "true" : "false") + QStringLiteral("[|]") +
                     def.catFilter.join(QStringLiteral("[,]"));
    }
    return parts.join(QLatin1Char('#'));
}

} // namespace

// Shared last step of the tags filter and the Filter Editor. The list is updated first, because
// the cards, the category menu and the shown item are brought in line with its new rows.
void CDedorazor::refreshAfterFilter() {
    UpdateList(true, false, QString());
    if (listWidget && listWidget->cardList && !listWidget->cardList->isHidden()) {
        OnThumb();
    }
    if (catList) {
        catList->updateMenu(datafile);
    }
    updateControlStatus(false, false);
    showListedItem();
}

void CDedorazor::OnTagsTrig() {
    if (!datafile || !settings) {
        qDebug() << "ERR 7730101 datafile == NULL";
        return;
    }
    {
        // The inner block limits the suspension to the dialog and the storing of its outcome; it
        // has ended by the time refreshAfterFilter runs.
        AutoSaveSuspension suspended(this);
        CTagsDlgWin frame(datafile, settings, this);
        frame.exec();
        // The dialog works on the datafile itself, so its return value is not consulted. What the
        // filter state is now gets copied into the text properties, whichever way the dialog was
        // closed.
        datafile->doc.docProperties.insert(QStringLiteral("tagFilterEna"),
                                           QLatin1String(datafile->doc.tagFilterOn ? "true" : "false"));
        datafile->doc.docProperties.insert(QStringLiteral("filterEnaAndVal"), tagFilterText(datafile));
    }
    refreshAfterFilter();
}

void CDedorazor::OnFilter() {
    if (!datafile || !settings) {
        qDebug() << "ERR 7730102 datafile == NULL";
        return;
    }
    {
        AutoSaveSuspension suspended(this);
        CDataFilterDlgWin frame(datafile, settings, this);
        // The row number in this list is the filter id itself, so the order of the rows must agree
        // with the ids stored below.
        AweasomeListWidget* rows = frame.getContent()->filterList;
        // An id past the rows (a deleted filter) leaves "None" selected.
        if (datafile->localData.filterId >= 0 && datafile->localData.filterId < rows->count()) {
            rows->setCurrentRow(datafile->localData.filterId);
        }
        frame.exec();
        // Cancel and the close box still store the row.
        const int row = qMax(0, frame.getContent()->filterList->currentRow());
        // currentRow() is -1 when nothing is selected, which the qMax above turns into row 0. Both
        // ids take the row here, while slotOnSearch changes filterId alone, so lastFilterId still
        // holds the choice made in this editor after a quick search.
        datafile->localData.filterId = row;
        datafile->localData.lastFilterId = row;
        datafile->doc.docProperties.insert(QStringLiteral("filterId"), QString::number(row));
        datafile->doc.docProperties.insert(QStringLiteral("lastFilterId"), QString::number(row));
        datafile->localData.modified = true;
    }
    refreshAfterFilter();
}

// Prepares a search but does not refresh the list: it stores the text, builds the conditions,
// selects the filter id and restarts the timer. timerEvent does the refresh once the timer runs
// out. slotOnSearchSetting also calls it, to repeat the current text with new fields.
void CDedorazor::slotOnSearch(QString text) {
    if (!datafile) {
        qDebug() << "ERR 7730103 datafile == NULL";
        return;
    }
    // Stored for an empty text as well, since timerEvent looks at this property to tell a running
    // search from a cleared one.
    datafile->doc.docProperties.insert(searchedStringKey, text);
    if (!text.isEmpty()) {
        quickSearch.value = text;
        // With the option on, setFilterPlainValue prepares the comparison text; otherwise
        // valueNoModified is the typed text unchanged. Either way it is set before the conditions
        // are built, because they copy it.
        if (searchIgnoresDiaeresis(datafile)) {
            CDataFile::setFilterPlainValue(quickSearch, text);
        } else {
            quickSearch.valueNoModified = text;
        }
        QVector<CDataFile::sFormulaElement>& conditions = datafile->localData.searchFilter.elements;
        conditions.clear();
        // Without an id list the search covers one field, and quickSearch already carries its
        // index, so it serves as the single condition. With ids the loop below builds the
        // conditions instead.
        if (quickSearch.fieldIds.isEmpty()) {
            conditions.append(quickSearch);
        }
        // One condition per field id, alike except for the field index: two ids and the text "abc"
        // give two conditions that both look for "abc".
        for (const QString& id : qAsConst(quickSearch.fieldIds)) {
            CDataFile::sFormulaElement condition;
            condition.flop = quickSearch.flop;
            condition.op = quickSearch.op;
            condition.value = quickSearch.value;
            condition.valueNoModified = quickSearch.valueNoModified;
            condition.caseSensitive = quickSearch.caseSensitive;
            // -1 for an id that names no field any more: it matches nothing.
            condition.fieldIndex = datafile->indexByFieldID(id);
            conditions.append(condition);
        }
        // Id 1 puts the search conditions in force and 0 means no filter. An empty text just
        // switches the id back; the old conditions stay in searchFilter until the next search
        // clears them.
        datafile->localData.filterId = 1;
    } else {
        datafile->localData.filterId = 0;
    }
    // Tells timerEvent to give the keyboard focus back to the search box after the refresh, so
    // typing can go on.
    searchRefocus = true;
    // -1 stands for no running timer. Killing the pending one restarts the wait at each keystroke;
    // without it several timers would run and the older ones would no longer match searchTimerId.
    if (searchTimerId != -1) {
        killTimer(searchTimerId);
    }
    // One refresh per pause in typing; folded comparisons are slower.
    searchTimerId = startTimer(searchIgnoresDiaeresis(datafile) ? 1000 : 500, Qt::CoarseTimer);
    updateControlStatus(false, true);
}

void CDedorazor::timerEvent(QTimerEvent* event) {
    // Timers other than the search timer belong to the base class and are passed on.
    if (event->timerId() != searchTimerId || searchTimerId == -1) {
        QWidget::timerEvent(event);
        return;
    }
    // A timer from startTimer repeats until it is killed, so this makes it fire once. The id is
    // reset before the refresh so that a search started in the meantime keeps its own new id.
    killTimer(searchTimerId);
    searchTimerId = -1;
    if (!datafile) {
        return;
    }
    // The slower folded search goes through UpdateList with a message to show; a plain search, or
    // a cleared one, takes the row update.
    if (searchIgnoresDiaeresis(datafile) && !datafile->doc.docProperties.value(searchedStringKey).isEmpty()) {
        UpdateList(true, true, t("Searching..."));
    } else {
        UpdateListRows();
    }
    if (catList && listWidget && listWidget->gridView && listWidget->gridView->rowCount() == 0) {
        catList->OnItemChanged(nullptr, 0);
    }
    if (listWidget && listWidget->cardList && !listWidget->cardList->isHidden()) {
        OnThumb();
    }
    if (catList) {
        catList->updateMenu(datafile);
    }
    showListedItem();
    // Done last, so that the updates above cannot take the focus away again. The flag is cleared,
    // so a refresh moves the focus only after a call of slotOnSearch.
    if (searchRefocus) {
        searchRefocus = false;
        if (pTab && pTab->m_pFastSearch && pTab->m_pFastSearch->lineEdit) {
            pTab->m_pFastSearch->lineEdit->setFocus(Qt::OtherFocusReason);
        }
    }
}

// Needs an open datafile; the caller checks it. The property has two forms: "a[,]b" is a list of
// field ids, while text without the separator is a field index, so "3" means the field at index 3.
// A missing or unreadable value becomes index 0.
void CDedorazor::loadQuickSearchFields() {
    const QString ids = datafile->doc.docProperties.value(fieldIdsKey);
    if (ids.contains(QStringLiteral("[,]"))) {
        quickSearch.fieldIndex = 0;
        quickSearch.fieldIds = ids.split(QStringLiteral("[,]"));
    } else {
        quickSearch.fieldIds.clear();
        quickSearch.fieldIndex = ids.toInt();
    }
    quickSearch.op = CDataFile::FILTERS_OP(datafile->doc.docProperties.value(opKey).toInt());
}

void CDedorazor::slotOnSearchSetting() {
    if (!datafile || !settings) {
        qDebug() << "ERR 7730104 datafile == NULL";
        return;
    }
    // Loaded from the properties first, because fillSearchFieldsList ticks its rows from
    // quickSearch.
    loadQuickSearchFields();
    QStringList ids;
    CDataFile::FILTERS_OP op = quickSearch.op;
    if (slotSearchSetting(ids, op) != 0) {
        return;
    }
    // Reset before the choice is applied: with no row ticked, the search falls back to the field
    // at index 0.
    quickSearch.fieldIds.clear();
    quickSearch.fieldIndex = 0;
    if (ids.size() == 1) {
        // A single field is kept as an index and not as a list of one, because the stored form of
        // a list is recognised by its separator. An id that is not found gives -1, raised to 0
        // here.
        quickSearch.fieldIndex = qMax(0, datafile->indexByFieldID(ids.first()));
    } else if (ids.size() > 1) {
        quickSearch.fieldIds = ids;
    }
    quickSearch.op = op;
    // Written in the two forms loadQuickSearchFields reads: one field at index 4 becomes "4", the
    // ids a and b become "a[,]b".
    datafile->doc.docProperties.insert(fieldIdsKey, quickSearch.fieldIds.isEmpty()
                                                        ? QString::number(quickSearch.fieldIndex)
                                                        : quickSearch.fieldIds.join(QStringLiteral("[,]")));
    datafile->doc.docProperties.insert(opKey, QString::number(int(quickSearch.op)));
    const QString text = pTab && pTab->m_pFastSearch && pTab->m_pFastSearch->lineEdit
                             ? pTab->m_pFastSearch->lineEdit->text()
                             : QString();
    // Runs the text in the search box again with the new fields and operator. It also puts back
    // the searched string, which slotSearchSetting has emptied. Without a search box the text is
    // empty and the filter is switched off.
    slotOnSearch(text);
    datafile->localData.modified = true;
}

// Rows and docHeader indexes differ once a field is skipped: if index 2 is not searchable, index 3
// lands on row 2. That is why fieldRow notes the row, and why the field id travels with the item.
void CDedorazor::fillSearchFieldsList(CheckBoxCEListWidget* list) {
    int fieldRow = -1;
    for (int i = 0; i < datafile->doc.docHeader.size(); ++i) {
        const CDataFile::sdtype& def = datafile->doc.docHeader.at(i);
        if (!searchable(def.type)) {
            continue;
        }
        auto* item = new CheckboxListWidgetItem(def.caption);
        // slotSearchSetting reads the id back from this role to build its result, so this is more
        // than a hint for the user.
        item->setData(Qt::ToolTipRole, def.fieldId);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        list->addItem(item, false);
        if (quickSearch.fieldIds.isEmpty() && i == quickSearch.fieldIndex) {
            fieldRow = list->count() - 1;
        }
        setRowChecked(item, quickSearch.fieldIds.contains(def.fieldId));
    }
    // Without an id list the field at the field index is ticked, the first
    // row when that field is not listed.
    if (quickSearch.fieldIds.isEmpty() && list->count() > 0) {
        setRowChecked(list->item(fieldRow >= 0 ? fieldRow : 0), true);
    }
}

// Fills ids and op from the prompt and returns its result; the caller goes on only with 0. On
// entry op holds the operator to preselect.
int CDedorazor::slotSearchSetting(QStringList& ids, CDataFile::FILTERS_OP& op) {
    // The dialog is a child of this window and could be destroyed while exec() runs. The QPointer
    // then turns null, which is checked before any of its widgets is read.
    QPointer<CInfoDlgWin> frame = new CInfoDlgWin(settings, this, 1.0, 400);
    // The style path given to the operator box below names this property, so the two must be
    // changed together.
    frame->setProperty("dlg_2133332", true);
    frame->setWindowTitle(t("Search Settings"));
    CInfoDlg* content = frame->getContent();
    content->textLabel->setText(t("Field (s):"));
    content->textLabel->setGeometry(20, 5, 380, 40);
    content->textLabel->setAlignment(Qt::AlignVCenter | (content->textLabel->alignment() & Qt::AlignHorizontal_Mask));

    searchFieldsList = new CheckBoxCEListWidget(settings, nullptr, QStringLiteral("CInfoDlg"), content, nullptr);
    InertText::plainItemToolTips(searchFieldsList); // the tool tips are field ids
    searchFieldsList->setGeometry(185, 10, 200, 175);
    searchFieldsList->setMovement(QListView::Static);
    searchFieldsList->setFlow(QListView::TopToBottom);
    searchFieldsList->setViewMode(QListView::ListMode);
    searchFieldsList->setSelectionMode(QAbstractItemView::SingleSelection);
    settings->style->setWidgetStyle(searchFieldsList, DLG_PROMPT, WT_LIST);
    fillSearchFieldsList(searchFieldsList);

    // Go by what the slots do, not by their names: OnClearSelSearchFiled ticks the rows for "All",
    // and OnSelAllSearchFiled unticks them for "None".
    const struct {
        const char* text;
        int x;
        void (CDedorazor::*slot)();
    } buttons[] = {{"All", 15, &CDedorazor::OnClearSelSearchFiled}, {"None", 95, &CDedorazor::OnSelAllSearchFiled}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(t(b.text), content);
        button->setGeometry(b.x, 70, 70, 25);
        button->setProperty("capitalizeBtnText", true);
        settings->style->setWidgetStyle(button, DLG_PROMPT, WT_BUTTON);
        connect(button, &QPushButton::clicked, this, b.slot);
    }

    auto* ignoreBox = new AweasomeCheckBox(QStringLiteral("Ignore diaeresis"), content);
    ignoreBox->setGeometry(15, 120, 150, 25);
    ignoreBox->setChecked(datafile->doc.docProperties.value(ignoreDiaeresisKey).toInt() != 0);
    connect(ignoreBox, &AweasomeCheckBox::clicked, this, &CDedorazor::ignoreDiaeresisChecked);

    auto* opBox = new AweasomeComboBox(true, QStringLiteral("HX CDedorazor CInfoDlgWin[dlg_2133332=true] CInfoDlg"),
                                       settings, content);
    opBox->setEnablePopupFix(true);
    opBox->setGeometry(15, 40, 150, 22);
    // The position of an entry is what opToID returns and idToOp takes, so the order here must
    // stay in step with those two functions.
    opBox->addItems({t("Equal"), t("Not Equal"), t("Contains"), t("Not Contains"), ">", ">=", "<", "<=",
                     t("Starts with"), t("Ends with")});
    opBox->setCurrentIndex(CDataFilterDlg::opToID(op));
    settings->style->setWidgetStyle(opBox, DLG_PROMPT, WT_COMBO);
    opBox->updateStyle();

    frame->exec();
    datafile->doc.docProperties.insert(searchedStringKey, QString());
    ids.clear();
    // The list and the content went with the dialog, so nothing can be read from them; -1 makes
    // the caller leave its settings alone.
    if (!frame) {
        searchFieldsList = nullptr;
        return -1;
    }
    for (int row = 0; row < searchFieldsList->count(); ++row) {
        if (searchFieldsList->item(row)->getChecked()) {
            ids << searchFieldsList->item(row)->data(Qt::ToolTipRole).toString();
        }
    }
    op = CDataFile::FILTERS_OP(CDataFilterDlg::idToOp(opBox->currentIndex()));
    // Copied out before the delete below, since content belongs to the dialog. Clearing
    // searchFieldsList turns the two button slots into no-ops until the prompt opens again.
    const int result = content->result;
    searchFieldsList = nullptr;
    delete frame;
    return result;
}

void CDedorazor::OnClearSelSearchFiled() {
    if (searchFieldsList) {
        searchFieldsList->setCheckedAll(true, false);
    }
}

void CDedorazor::OnSelAllSearchFiled() {
    if (searchFieldsList) {
        searchFieldsList->setCheckedAll(false, false);
    }
}

// Stored at the click itself, not when the prompt closes, so slotOnSearch finds the new value when
// the caller runs the search again.
void CDedorazor::ignoreDiaeresisChecked(bool checked) {
    if (datafile) {
        datafile->doc.docProperties.insert(ignoreDiaeresisKey, checked ? QStringLiteral("1") : QString());
    }
}

// Empties the thumbnail store and loads it again record by record, under the record's position in
// the list. With newUid each record first gets a new icon id, provided the database has an icon
// field.
void CDedorazor::addThumbToCash(bool newUid) {
    qDebug() << "CDedorazor::addThumbToCash( bool newUid )";
    if (!datafile) {
        qDebug() << "ERR 32141569 datafile == NULL";
        return;
    }
    if (!m_pStorage) {
        qDebug() << "ERR 321515541569 m_pStorage == NULL";
        return;
    }
    if (!datafile->settings) {
        qDebug() << "ERR 32141568798 datafile->settings == NULL";
        return;
    }
    if (!datafile->settings->style) {
        qDebug() << "ERR 3214157689 datafile->settings->appstyle == NULL";
        return;
    }
    // A negative index means the database has no field of that type; the loop then passes icon id
    // 0 or an empty image list.
    const int iconField = datafile->indexByFieldType(CDataFile::etIcon);
    const int imageField = datafile->indexByFieldType(CDataFile::etImageList);
    const QString iconId = iconField >= 0 ? datafile->doc.docHeader.at(iconField).fieldId : QString();
    const QString imageId = imageField >= 0 ? datafile->doc.docHeader.at(imageField).fieldId : QString();

    CProgressDialog progress(this);
    progress.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    progress.setModal(true);
    progress.setStyleSheet(settings->style->dialogSheet);
    // The maximum is one more than the 100 the code sets at the end, so the bar does not reach its
    // end before hide().
    progress.setRange(0, 101);
    progress.hideCancelButton();
    progress.setLabelText(t("Updating Icons...") + QStringLiteral("..."));
    progress.show();
    wait(1);
    m_pStorage->clearThumbImage();
    const int count = datafile->doc.records.size();
    // A fraction, because whole numbers would round to nothing: 250 records give 0.4 per record,
    // where 100 / 250 in ints is 0. With no records the step is 0 and the loop does not run.
    const double step = count > 0 ? 100.0 / count : 0;
    double done = 0;
    for (int i = 0; i < count; ++i) {
        CDataFile::slinedata* record = datafile->doc.records.at(i);
        if (newUid && iconField >= 0) {
            // In 64 bits: the product of the time and a random number
            // overflows an int.
            const qint64 uid = QDateTime::currentMSecsSinceEpoch() + qint64(std::rand()) * (qint64(1) << 24);
            record->setIconUid(iconField, uid, iconId);
        }
        // Read after the new id has been set, so the thumbnail is loaded under the id the record
        // now carries.
        const qint64 icon = iconField >= 0 ? record->getSdtIcon(iconField, iconId).uid : 0;
        const QList<idNameImg> images =
            imageField >= 0 ? record->getListIdNameImg(imageField, imageId) : QList<idNameImg>();
        m_pStorage->loadThumbIcon(i, QList<QImage>(), icon, images, false, false, -1);
        progress.setValueWait(int(done), 1);
        done += step;
    }
    progress.setValue(100);
    wait(1);
    progress.hide();
}

void CDedorazor::OnShowUserFiles() {
    if (!datafile) {
        qDebug() << "ERR 7730105 datafile == NULL";
        return;
    }
    if (datafile->isDocEmpty() || datafile->getCFileName().isEmpty()) {
        inform(t("No database is open."), t("Message"));
        return;
    }
    // The slash is added only when missing, so "C:/db" and "C:/db/" lead to the same folder.
    QString path = datafile->getCFilePath();
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    const QString folder = CDataFile::imageFolderOf(path, datafile->getCFileName()) + QStringLiteral("custom-files/");
    // mkpath also creates missing parent folders and succeeds when the folder is already there, so
    // only a real failure reaches the message.
    if (!QDir().mkpath(folder)) {
        inform(InertText::asTyped(t("The folder could not be made:") + QStringLiteral("\r\n") +
                                  QDir::toNativeSeparators(folder)),
               t("Error"));
        return;
    }
    lastUserFilesUrl = QUrl::fromLocalFile(folder);
    openOrTell(lastUserFilesUrl, QString());
}

void CDedorazor::OnDataDefValues() {
    if (!datafile || !settings) {
        qDebug() << "ERR 7730106 datafile == NULL";
        return;
    }
    // Held until the method returns, so it covers the whole time the form is open.
    AutoSaveSuspension suspended(this);
    CEntryDlgWin form(this, m_pStorage, settings, true);
    form.m_pEntryDlg->updateLayout(datafile, true);
    // Set between the two layout calls: the first prepares the form for the datafile, the second
    // receives the default record already marked as such.
    datafile->doc.defaultLine->isDefaultValues = true;
    form.m_pEntryDlg->updateLayout(datafile, datafile->doc.defaultLine, false, 0, false, true, true);
    form.setWindowTitle(QStringLiteral("Default Fields Values"));
    // A runner, when one is set, takes the place of the form's own modal loop. The database counts
    // as modified afterwards, however the form was closed.
    if (m_formRunner) {
        m_formRunner(&form);
    } else {
        form.execWrapper();
    }
    datafile->localData.modified = true;
    pStatusWidget->addStatus(t("Default values set"));
}
