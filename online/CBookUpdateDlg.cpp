// The book updater: the dialog, its table and parser choice, and the run.
#include "online/CBookUpdateDlg.h"

#include "images/CStorage.h"
#include "online/CParserSettings.h"
#include "online/FoundValues.h"
#include "online/OnlineLog.h"
#include "online/OnlineNet.h"
#include "online/PageWalk.h"
#include "online/ParserMapping.h"
#include "online/Script.h"
#include "online/ScriptSandbox.h"
#include "platform/NetworkAccess.h"
#include "preview/CWebPage.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "views/CDataGrid.h"
#include "views/CDataGridView.h"
#include "views/CTableWidgetItem.h"
#include "views/simpleIconDelegate.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include "settings/ProgramText.h"

namespace {

// The property holds source and language joined by kUpdaterSep, for example "Amazon[#].Com";
// slotParserSave writes it and the constructor splits it.
const QString kUpdaterChoiceKey = QStringLiteral("parsersUpdaterName");
const QString kUpdaterSep = QStringLiteral("[#]");

} // namespace

CBookUpdateDlgWin::CBookUpdateDlgWin(CDataFile* file, CAppSettings* settings, CDataGridView* view, CStorage* storage,
                                     QWidget* parent)
    : QDialog(parent) {
    ASCreateWindow(this);
    content = new CBookUpdateDlg(file, settings, view, storage, this);
    // Closing the window during a run stops it as Stop does.
    connect(this, &QDialog::rejected, content, [this] {
        // OnOk is also the slot of the Start button, so without this test closing an idle window
        // would begin a run.
        if (content->running) {
            content->OnOk();
        }
    });
}

// Row colours by status: 0 is light green, 1 light red, 2 light orange, and other values give a
// pink violet.
QColor CBookUpdateDlg::statusColor(int status) {
    switch (status) {
    case 0: return QColor(183, 255, 183);
    case 1: return QColor(255, 183, 183);
    case 2: return QColor(255, 184, 149);
    default: return QColor(255, 149, 232);
    }
}

CBookUpdateDlg::CBookUpdateDlg(CDataFile* file, CAppSettings* appSettings, CDataGridView* view, CStorage* store,
                               QWidget* parent)
    : CParserTools(parent), storage(store), settings(appSettings) {
    dataFile = file;
    progressBar = new QProgressBar(this);
    progressBar->setValue(0);
    progressBar->setGeometry(410, 320, 160, 25);
    itemList = new CDataGrid(settings, QStringLiteral("CBookUpdateDlg"), this);
    itemList->verticalHeader()->hide();
    itemList->setGeometry(10, 10, 560, 280);
    itemList->setRowCount(0);
    thumbDelegate = new simpleIconDelegate(file, itemList, storage);
    thumbDelegate->setParent(this);
    itemList->setItemDelegateForColumn(1, thumbDelegate);
    // UpdateList works on itemList and dataFile, so both are set before it, and the columns must
    // exist before appendRecordRow fills the rows.
    UpdateList();
    scriptEngine = new Script(file, nullptr);
    // Without a view or a selection model the list is empty and the dialog opens with no rows.
    const QModelIndexList selected =
        view && view->selectionModel() ? view->selectionModel()->selectedIndexes() : QModelIndexList();
    prsSettingBut = new QToolButton(this);
    if (settings) {
        prsSettingBut->setIcon(QIcon(settings->resourcesPath + QStringLiteral("images/manager.png")));
    }
    prsSettingBut->resize(30, 25);
    prsSettingBut->setToolTip(t("Settings"));
    connect(prsSettingBut, &QToolButton::clicked, this, &CBookUpdateDlg::slotOpenParserSet);
    for (const QModelIndex& index : selected) {
        // The selection has an index for each selected cell; taking column 0 alone gives one row
        // per record.
        if (index.column() != 0) {
            continue;
        }
        bool ok = false;
        // Role 256 of the first column carries the record's key, which getIndex turns into a
        // position in doc.records. SetItemData stores the key the same way in this dialog's own
        // table.
        const int key = view->itemValue(index.row(), 0).data(256).toInt(&ok);
        const int pos = ok && file ? file->getIndex(key) : -1;
        if (pos < 0 || pos >= file->doc.records.size()) {
            break;
        }
        appendRecordRow(pos);
    }
    sourceLabel = new QLabel(t("Source"), this);
    sourceLabel->setGeometry(10, 295, 140, 24);
    langLabel = new QLabel(t("Localization"), this);
    langLabel->setGeometry(155, 295, 140, 24);
    giCBParser = new AweasomeComboBox(false, QStringLiteral("CBookUpdateDlg"), settings, this);
    giCBParser->setGeometry(10, 320, 140, 25);
    giCBLang = new AweasomeComboBox(false, QStringLiteral("CBookUpdateDlg"), settings, this);
    giCBLang->setGeometry(155, 320, 140, 25);
    autoSourceCheck = new AweasomeCheckBox(t("Auto source"), this);
    autoSourceCheck->setGeometry(310, 320, 160, 20);
    bookParserSet = loadParsers(settings, file ? file->getParserTypeExt() : QString());
    scriptEngine->setScript(bookParserSet);
    connect(giCBLang, qOverload<int>(&QComboBox::currentIndexChanged), this, &CBookUpdateDlg::slotParserSave);
    const QStringList sources = bookParserSet.parsers.isEmpty() ? QStringList() : scriptEngine->getParserList();
    giCBParser->addItems(sources);
    QMap<QString, QString>& props = file->doc.docProperties;
    // An updater without a choice of its own starts from the one stored under "parsersName".
    if (props.value(kUpdaterChoiceKey).isEmpty()) {
        props.insert(kUpdaterChoiceKey, props.value(QStringLiteral("parsersName")));
    }
    // The stored choice must be read before parserSel runs: refilling giCBLang triggers
    // slotParserSave, which writes the same property.
    const QStringList parts = props.value(kUpdaterChoiceKey).isEmpty() ? QStringList() : props.value(kUpdaterChoiceKey).split(kUpdaterSep);
    // "Amazon[#].De" gives the source "Amazon" and the language ".De". A value that does not split
    // into exactly two parts selects the first source with no language; a source that is not in
    // the list gives -1, which leaves the combo box without a selection.
    const int sourceAt = parts.size() == 2 ? sources.indexOf(parts.at(0)) : 0;
    const QString lang = parts.size() == 2 ? parts.at(1) : QString();
    giCBParser->setCurrentIndex(sourceAt);
    scriptEngine->setTypeOperation(giCBParser->currentText());
    parserSel(lang);
    // Connected after the stored source is set. Earlier, setCurrentIndex would run slotParserSel,
    // which picks the first language instead of the stored one.
    connect(giCBParser, qOverload<int>(&QComboBox::currentIndexChanged), this, &CBookUpdateDlg::slotParserSel);
    connect(giCBParser, qOverload<const QString&>(&QComboBox::currentIndexChanged), scriptEngine,
            &Script::setTypeOperation);
    dlgTitle = t("Book Updater");
    startBut = new QPushButton(t("Start"), this);
    startBut->resize(80, 20);
    closeBut = new QPushButton(t("Close"), this);
    closeBut->resize(80, 20);
    connect(startBut, &QPushButton::clicked, this, &CBookUpdateDlg::OnOk);
    connect(closeBut, &QPushButton::clicked, this, &CBookUpdateDlg::OnExit);
    webPage = new CWebPage(nullptr);
    guardPage(webPage);
    // initStyle needs the widgets created above and sets the size the next two lines use: at 580
    // by 400 Start lands at (300, 370) and Close at (200, 370).
    initStyle();
    startBut->move(width() / 2 + 10, height() - 30);
    closeBut->move(width() / 2 - 90, height() - 30);
    // This manager is a child of the dialog and goes with it, unlike webPage, which the destructor
    // deletes.
    imgManager = new hxplatform::NetworkAccess(hxplatform::ReplyKind::Picture, this);
    connect(imgManager, &QNetworkAccessManager::finished, this, &CBookUpdateDlg::imreplyFinished);
    jsEngine(); // the toolbox as "PTools" of its own scripts
    if (QWidget* f = parentWidget()) {
        f->setWindowTitle(dlgTitle);
        f->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    }
    prsSettingBut->move(535, 365);
}

CBookUpdateDlg::~CBookUpdateDlg() {
    // webPage and scriptEngine were created with nullptr in place of this, so they are deleted by
    // hand; the widgets are children of the dialog.
    delete webPage;
    delete scriptEngine;
}

void CBookUpdateDlg::initStyle() {
    // Without a style the widgets keep their plain look, but the sizes below are set all the same,
    // since the constructor places the buttons by them.
    if (settings && settings->style) {
        CAppStyle* s = settings->style.get();
        s->setWidgetStyle(this, DLG_TOOL, WT_DIALOG);
        s->setWidgetStyle(startBut, DLG_TOOL, WT_OK_BUTTON);
        s->setWidgetStyle(closeBut, DLG_TOOL, WT_CANCEL_BUTTON);
        s->setWidgetStyle(sourceLabel, DLG_TOOL, WT_LABEL);
        s->setWidgetStyle(langLabel, DLG_TOOL, WT_LABEL);
        s->setWidgetStyle(giCBParser, DLG_TOOL, WT_COMBO);
        s->setWidgetStyle(giCBLang, DLG_TOOL, WT_COMBO);
        s->setWidgetStyle(autoSourceCheck, DLG_TOOL, WT_CHECK_BOX);
        s->setWidgetStyle(prsSettingBut, DLG_TOOL, WT_BUTTON);
        giCBParser->updateStyle();
        giCBLang->updateStyle();
    }
    resize(580, 400);
    if (QWidget* f = parentWidget()) {
        f->setFixedSize(580, 400);
    }
}

// Table column i stands for gridColumns entry i, hidden ones included. UpdateListRow relies on
// this when it uses one index for both, so the shown order is changed through the header's
// sections and not through the column numbers.
void CBookUpdateDlg::UpdateList() {
    itemList->clear();
    itemList->setColumnCount(0);
    const QVector<CDataFile::snames>& columns = dataFile->localData.gridColumns;
    itemList->setColumnCount(columns.size());
    itemList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    itemList->setSelectionBehavior(QAbstractItemView::SelectRows);
    QVector<QPair<int, int>> visible; // visual index, grid position
    for (int i = 0; i < columns.size(); ++i) {
        const CDataFile::snames& c = columns.at(i);
        itemList->setColumnWidth(i, c.width);
        auto* header = new MyTableWidgetItem(dataFile, StaticTranslate::t(c.caption));
        // The header keeps the index of the field its column shows.
        header->setData(256, c.index);
        itemList->setHorizontalHeaderItem(i, header);
        // A listPos of 0 means the column is hidden; other values give its place in the shown
        // order.
        itemList->setColumnHidden(i, c.listPos == 0);
        if (c.listPos != 0) {
            visible.append({itemList->horizontalHeader()->visualIndex(i), c.listPos});
        }
    }
    itemList->clearSelection();
    itemList->horizontalHeader()->setSortIndicatorShown(true);
    // A bubble sort by listPos that moves the header sections along. Only the second values are
    // swapped, because the first ones name fixed visual places. With listPos 3, 1, 2 at places 0,
    // 1, 2, swapping places 0 and 1 gives 1, 3, 2, and swapping 1 and 2 gives 1, 2, 3.
    for (int a = 0; a < visible.size(); ++a) {
        for (int b = 0; b + 1 < visible.size() - a; ++b) {
            if (visible[b + 1].second < visible[b].second) {
                itemList->horizontalHeader()->swapSections(visible[b].first, visible[b + 1].first);
                std::swap(visible[b].second, visible[b + 1].second);
            }
        }
    }
    itemList->setSortingEnabled(false);
    // Switching sorting on makes Qt sort at once by the header's current indicator.
    itemList->setSortingEnabled(true);
    itemList->setIconSize(QSize(62, 62));
}

void CBookUpdateDlg::appendRecordRow(int recordPos) {
    // The old row count is the index of the new last row: with three rows present, the new one is
    // row 3.
    const int row = itemList->rowCount();
    itemList->setRowCount(row + 1);
    itemList->setRowHeight(row, 21);
    UpdateListRow(row, recordPos);
}

void CBookUpdateDlg::UpdateListRow(int row, int recordPos) {
    // value() gives null for a position outside the list, so a bad position leaves the row as it
    // is.
    CDataFile::slinedata* record = dataFile->doc.records.value(recordPos);
    if (!record) {
        return;
    }
    const QVector<CDataFile::snames>& columns = dataFile->localData.gridColumns;
    const bool sorting = itemList->isSortingEnabled();
    // Sorting must be off while the cells are set. Otherwise a new value in the sorted column
    // could move the row at once, and the remaining cells would land in another record's row.
    itemList->setSortingEnabled(false);
    for (int c = 0; c < columns.size(); ++c) {
        QString text;
        QVariant sort;
        cellOf(record, columns.at(c).index, CDataFile::EntryTypes(columns.at(c).type), &text, &sort);
        SetItemData(row, c, recordPos, text, sort);
    }
    // Switching sorting back on may move the row, so the caller's row number need not hold after
    // this.
    itemList->setSortingEnabled(sorting);
}

// Gives a cell two values: the text to show and a value to sort by, which SetItemData stores under
// role 33. The caller passes both in empty, and a field that is unknown or null leaves them so.
void CBookUpdateDlg::cellOf(CDataFile::slinedata* record, int f, CDataFile::EntryTypes type, QString* text,
                            QVariant* sort) const {
    // The index has to fit both the header and this record, as the two are checked against their
    // own sizes.
    const bool known = f >= 0 && f < dataFile->doc.docHeader.size() && f < record->fieldsSize();
    if (!known || record->isFieldNull(f)) {
        return;
    }
    const CDataFile::sdtype& def = dataFile->doc.docHeader.at(f);
    const QString& id = def.fieldId;
    switch (type) {
    // The sort value stays a number, so 9 can come before 10; compared as text, "10" would come
    // first.
    case CDataFile::etNumber:
    case CDataFile::etFormula:
        *text = dataFile->fieldToText(record, f, true, false);
        *sort = record->getDoubleValue(f, type, id);
        break;
    case CDataFile::etInteger:
    case CDataFile::etTime:
        *text = dataFile->fieldToText(record, f, true, false);
        *sort = record->getIntValue(f, type, id);
        break;
    case CDataFile::etDate: {
        // Partial dates (a month or day of 0) keep their known parts.
        const int packed = record->getIntValue(f, type, id);
        // The date is packed as year * 65536 + month * 256 + day. 132449536 gives the year 2021,
        // the month 5 and the day 0, that is May 2021 without a day.
        const int year = packed / 65536;
        const int month = (packed / 256) % 256;
        const int day = packed % 256;
        *text = CDataFile::dateToString(year, month, day, dataFile->doc.curSettings.dateFormat);
        *sort = QDate(year, month, day);
        break;
    }
    case CDataFile::etString:
    case CDataFile::etText:
    case CDataFile::etCategory:
        *text = record->getStringValue(f, type, id);
        *sort = *text;
        break;
    // Text and sort value are both the translated word, so the order follows what the user reads.
    case CDataFile::etFixedCategory:
        *text = StaticTranslate::t(record->getStringValue(f, type, id));
        *sort = *text;
        break;
    case CDataFile::etTags:
        // Tags are stored as indexes into def.values, and indexes outside it are skipped. With the
        // values a, b, c the list 0, 2, 7 gives "a; c; ", the last separator included.
        for (int tag : record->getListIntValue(f, type, id)) {
            if (tag >= 0 && tag < def.values.size()) {
                *text += def.values.at(tag) + QStringLiteral("; ");
            }
        }
        *sort = *text;
        break;
    // A rating of 3 shows three stars. A negative one shows none, as QString cannot take a
    // negative count, while the sort value keeps the stored number.
    case CDataFile::etRating:
        *text = QString(qMax(0, record->getIntValue(f, type, id)), QChar(0x2605));
        *sort = record->getIntValue(f, type, id);
        break;
    case CDataFile::etIcon:
        *sort = QString();
        break;
    // simplified() also turns line breaks and runs of spaces inside the names into single spaces.
    case CDataFile::etAuthors:
        *text = record->getStringList(f, id).join(QStringLiteral("; ")).simplified();
        *sort = *text;
        break;
    case CDataFile::etLocation:
        *text = dataFile->fieldToText(record, f, true, false);
        *sort = *text;
        break;
    default:
        // No Value, Image List and the unnamed int type show nothing.
        break;
    }
}

// Expects sorting to be off and recordPos to be valid; UpdateListRow sees to both before it calls
// this.
void CBookUpdateDlg::SetItemData(int row, int column, int recordPos, const QString& text, const QVariant& sortValue) {
    // A row that was just added has no cells yet, so item() gives null and a cell is made; later
    // updates reuse the cell and keep its flags.
    QTableWidgetItem* cell = itemList->item(row, column);
    if (!cell) {
        cell = new MyTableWidgetItem(dataFile, text);
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        cell->setData(33, sortValue);
        itemList->setItem(row, column, cell);
    } else {
        cell->setText(text);
        cell->setData(33, sortValue);
    }
    if (column == 0) {
        // The key ties the row to its record wherever sorting moves it, so it is kept in the first
        // column only.
        cell->setData(256, dataFile->doc.records.at(recordPos)->key);
    }
}

// Fills the languages for the current source and selects the wanted one, or the first if it is
// empty or not offered. The engine must know the source beforehand, as getParserLang is not told
// it here.
void CBookUpdateDlg::parserSel(const QString& lang) {
    giCBLang->clear();
    const QStringList langs = giCBParser->currentText() == QLatin1String("Amazon") ? scriptEngine->getParserLang()
                                                                                  : QStringList{QStringLiteral(".Com")};
    giCBLang->addItems(langs);
    const int at = langs.indexOf(lang);
    giCBLang->setCurrentIndex(at >= 0 ? at : 0);
}

void CBookUpdateDlg::slotParserSel(int) {
    // The engine has to be switched to the new source before it is asked for its languages below.
    scriptEngine->setTypeOperation(giCBParser->currentText());
    giCBLang->clear();
    giCBLang->addItems(giCBParser->currentText() == QLatin1String("Goodreads") ? QStringList{QStringLiteral(".Com")}
                                                                              : scriptEngine->getParserLang());
    // Index -1 leaves the combo box without a choice when the source offers no languages.
    giCBLang->setCurrentIndex(giCBLang->count() > 0 ? 0 : -1);
}

// Runs on index changes of giCBLang, also while code refills it. After clear() it stores a value
// with an empty language, such as "Amazon[#]", which the next change replaces.
void CBookUpdateDlg::slotParserSave(int) {
    dataFile->doc.docProperties.insert(kUpdaterChoiceKey, giCBParser->currentText() + kUpdaterSep + giCBLang->currentText());
}

// Finds the position of the Goodreads parser, but builds the returned label from the two combo
// boxes, for example "Goodreads(.Com)". If that parser is missing, pos keeps the caller's value
// and the label is empty, so callers set pos beforehand.
QString CBookUpdateDlg::getNameIdParse(int& pos) {
    for (int i = 0; i < bookParserSet.parsers.size(); ++i) {
        if (bookParserSet.parsers.at(i).name == QLatin1String("Goodreads[#].COM")) {
            pos = i;
            return giCBParser->currentText() + QLatin1Char('(') + giCBLang->currentText() + QLatin1Char(')');
        }
    }
    return QString();
}

void CBookUpdateDlg::slotOpenParserSet() {
    int pos = 0;
    getNameIdParse(pos);
    const QString source = giCBParser->currentText();
    // Amazon's text comes from the engine. For other sources it is script 2 of the parser at pos,
    // and value() turns a missing parser or script into an empty text.
    const QString text = source == QLatin1String("Amazon")
                             ? scriptEngine->getParserSel(source)
                             : bookParserSet.parsers.value(pos).scripts.value(2);
    CParserSettings mapping(dataFile, text, this, true);
    // exec() returns when the settings dialog is closed, so the local object lives long enough.
    mapping.exec();
}

void CBookUpdateDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
        CAppStyle::setTextStyle(painter, DLG_TOOL);
        CAppStyle::setTitleStyle(painter, DLG_TOOL);
    }
}

void CBookUpdateDlg::mousePressEvent(QMouseEvent* event) {
    pressPos = event->pos();
    // A drag starts only in the top 28 pixels, which serve as the title bar.
    dragging = event->pos().y() < 28;
    grabMouse();
    QWidget::mousePressEvent(event);
}

void CBookUpdateDlg::mouseMoveEvent(QMouseEvent* event) {
    if (dragging && event->pos() != pressPos && parentWidget()) {
        // Positions are relative to this widget, which moves along with its window. Pressed at
        // (50, 10) and moved to (55, 12), the window shifts by (5, 2) and the pointer is at (50,
        // 10) again, so pressPos stays right for the next move.
        parentWidget()->move(parentWidget()->pos() + event->pos() - pressPos);
    }
}

void CBookUpdateDlg::mouseReleaseEvent(QMouseEvent*) {
    dragging = false;
    // Gives back the mouse that mousePressEvent grabbed; without it other widgets would get no
    // mouse events.
    releaseMouse();
}

void CBookUpdateDlg::OnExit() {
    ScriptSandbox::stopRuns(); // a running look-up stops at its wait
    if (QWidget* f = parentWidget()) {
        // Closing the window emits rejected, and the handler set in CBookUpdateDlgWin then stops
        // an update that is still running.
        f->close();
    }
}

void CBookUpdateDlg::OnHide() {
    if (QWidget* f = parentWidget()) {
        f->showMinimized();
    }
}
