// The search, filter and tag commands over an open database: the delayed
// quick search, the "Search Settings" prompt, the Filter Editor and tags
// commands with what they store, the tag filter read back on opening, the
// thumbnail rebuild, the user files folder and the default values form.
#include "database/CDataFile.h"
#include "dialogs/CDataFilterDlg.h"
#include "dialogs/CDataFilterDlgWin.h"
#include "dialogs/CTagsDlg.h"
#include "dialogs/CTagsDlgWin.h"
#include "entry/CEntryDlgWin.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/common/UrlOpenRecorder.h"
#include "tests/widgets/ModalDriver.h"
#include "views/CCategoryList.h"
#include "views/CCustomHeaderView.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "views/DataFileGridDataProvider.h"
#include "views/DataGridModel.h"
#include "views/GridRoles.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeDropDownComboBox.h"
#include "widgets/AweasomeFastSearch.h"
#include "widgets/AweasomeLineEdit.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/CInfoDlg.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CheckBoxCEListWidget.h"
#include "widgets/CheckboxListWidgetItem.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimerEvent>

namespace {

using C = CDataFile;

// Fields: 0 name (String), 1 kind (Category), 2 pictures (Image List), 3 icon
// (Icon), 4 year (Integer).
bool writeDatabase(const QString& path, const std::function<void(C&)>& change = nullptr) {
    C db(nullptr, nullptr, false);
    db.doc.docName = QStringLiteral("Coins");
    db.doc.cfuid = QStringLiteral("5ea7c4");
    db.doc.forms.append(C::sForm{QStringLiteral("Main"), QIcon()});
    const struct {
        int type;
        const char* id;
    } fields[] = {{C::etString, "name"}, {C::etCategory, "kind"}, {C::etImageList, "pictures"},
                  {C::etIcon, "icon"},   {C::etInteger, "year"}};
    int listPos = 1;
    for (const auto& f : fields) {
        C::sdtype def;
        def.type = f.type;
        def.fieldId = QString::fromLatin1(f.id);
        def.caption = def.fieldId.toUpper();
        def.page = 1;
        def.inList = 1;
        def.listPos = listPos++;
        def.colWidth = 100;
        def.editSize = 0x0310;
        def.captionSize = 0x0210;
        if (f.type == C::etCategory) {
            def.values = QStringList{"Coin", "Issue #5"};
        }
        db.doc.docHeader.append(def);
    }
    db.construcDataLine(db.doc.defaultLine);
    const struct {
        const char* name;
        const char* kind;
    } rows[] = {{"Café", "Coin"}, {"Cafe", "Issue #5"}, {"Tea", ""}, {"Beer", "Coin"}};
    for (const auto& row : rows) {
        auto* r = new C::slinedata;
        db.construcDataLine(r);
        r->setStringValue(0, QString::fromUtf8(row.name), C::etString, "name");
        r->setCategoryStringValue(1, QString::fromUtf8(row.kind), "kind");
        r->setIntValue(3, 1000, C::etIcon, "icon");
        db.doc.records.append(r);
    }
    if (change) {
        change(db);
    }
    const QFileInfo info(path);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream write(&out);
    return db.save(write, info.absolutePath() + "/", info.fileName(), false, true);
}

struct SearchWindow {
    QTemporaryDir dir;
    std::unique_ptr<CDedorazor> content;

    bool open(const std::function<void(C&)>& change = nullptr) {
        const QString path = dir.filePath("Coins.hx");
        if (!writeDatabase(path, change)) {
            return false;
        }
        content = std::make_unique<CDedorazor>(nullptr);
        content->settings->backupCount = 0;
        content->resize(1100, 700);
        content->show();
        content->datafile->setCFilePath(dir.path());
        content->datafile->setCFileName("Coins.hx");
        content->OnOpenDoc(true);
        return content->datafile->doc.records.size() == 4;
    }
    C* db() { return content->datafile; }
    QString prop(const char* key) { return db()->doc.docProperties.value(QString::fromLatin1(key)); }
    int gridRows() { return content->listWidget->gridView->rowCount(); }
    DataGridModel* gridModel() { return content->listWidget->gridView->getGridModel(); }
};

// Runs the action on the next shown window of type Box. Looks through every
// top-level window, since a window left modal by an earlier class may stay
// the application's active modal widget.
template <typename Box>
void whenShown(std::function<void(Box*)> action) {
    auto* timer = new QTimer(qApp);
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, action, elapsed] {
        *elapsed += 20;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<Box*>(w);
            if (box && box->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(box);
                return;
            }
        }
        if (*elapsed > 10000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

// Ticks the prompt's rows whose captions are listed, then presses Ok or Cancel.
void answerBox(CInfoDlgWin* box, const QStringList& captions, bool ok, bool clickIgnore) {
    auto* list = box->findChild<CheckBoxCEListWidget*>();
    for (int row = 0; row < list->count(); ++row) {
        CheckboxListWidgetItem* item = list->item(row);
        item->setSkipSetCheckState(false);
        item->setCheckState(captions.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        item->setSkipSetCheckState(true);
    }
    if (clickIgnore) {
        box->findChild<AweasomeCheckBox*>()->click();
    }
    (ok ? box->getContent()->okButton : box->getContent()->cancelButton)->click();
}

void answerSearchSettings(const QStringList& captions, bool ok, bool clickIgnore = false) {
    whenShown<CInfoDlgWin>(
        [captions, ok, clickIgnore](CInfoDlgWin* box) { answerBox(box, captions, ok, clickIgnore); });
}

QStringList promptRows(CInfoDlgWin* box) {
    auto* list = box->findChild<CheckBoxCEListWidget*>();
    QStringList rows;
    for (int row = 0; row < list->count(); ++row) {
        rows << list->item(row)->text() + (list->item(row)->getChecked() ? "[x]" : "");
    }
    return rows;
}

// A named filter keeping the records whose name equals value.
C::sFilter nameEqualsFilter(const QString& name, const QString& value) {
    C::sFilter filter;
    filter.name = name;
    C::sFormulaElement e;
    e.flop = 1;
    e.op = C::foEqual;
    e.fieldIndex = 0;
    e.value = value;
    e.valueNoModified = value;
    filter.elements.append(e);
    return filter;
}

// Shows the category tree (the "Vertical Split" layout gives its pane width)
// and clicks the root ("All") or the value item labelled `value`.
void clickTree(CDedorazor& content, const QString& value) {
    content.layoutActions.at(0)->trigger();
    QTreeWidget* tree = content.catList->tree;
    QTreeWidgetItem* item = tree->topLevelItem(0);
    for (int i = 0; item && !value.isEmpty() && i < tree->topLevelItem(0)->childCount(); ++i) {
        if (tree->topLevelItem(0)->child(i)->text(1) == value) {
            item = tree->topLevelItem(0)->child(i);
        }
    }
    QVERIFY2(item && (value.isEmpty() || item != tree->topLevelItem(0)), qPrintable(value));
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
}

// The tree as lines: one space of indent per level, "+" on expanded items.
QStringList treeLines(const QTreeWidget* tree) {
    QStringList out;
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
        out << QString(depth, ' ') + item->text(0) + (item->isExpanded() ? " +" : "");
        for (int i = 0; i < item->childCount(); ++i) {
            walk(item->child(i), depth + 1);
        }
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        walk(tree->topLevelItem(i), 0);
    }
    return out;
}

// The run-time keys of the rows of a view model, top to bottom.
QList<int> rowKeys(const QAbstractItemModel* model) {
    QList<int> keys;
    for (int row = 0; row < model->rowCount(); ++row) {
        keys << model->index(row, 0).data(g_nDocLineIDDataRole).toInt();
    }
    return keys;
}

// The names of the grid's rows, top to bottom.
QStringList gridNames(CDedorazor& content) {
    QStringList names;
    const QAbstractItemModel* model = content.listWidget->gridView->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const int position = content.datafile->getIndex(model->index(row, 0).data(g_nDocLineIDDataRole).toInt());
        names << (position < 0 ? QStringLiteral("?")
                               : content.datafile->fieldToText(content.datafile->doc.records.at(position), 0, false,
                                                               false));
    }
    return names;
}

} // namespace

class TestSearchCommands : public QObject {
    Q_OBJECT
private slots:
    // Box answerers that earlier classes left waiting give up after 5 s;
    // until then they would take this class's prompts.
    void initTestCase() { QTest::qWait(5500); }
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    // Three quick letters refresh once, 500 ms after the last; erasing shows
    // everything even after a named filter; the box gets the focus back. A
    // refresh changes which rows the grid shows, never resetting its model.
    void quickSearchRefreshesOnce() {
        SearchWindow w;
        QVERIFY(w.open());
        w.db()->localData.filterId = 2;
        QSignalSpy refreshes(w.content->listWidget->gridView->model(), &QAbstractItemModel::layoutChanged);
        QSignalSpy modelResets(w.gridModel(), &QAbstractItemModel::modelReset);
        QElapsedTimer clock;
        clock.start();
        for (const char* text : {"T", "Te", "Tea"}) {
            w.content->slotOnSearch(QString::fromLatin1(text));
        }
        QCOMPARE(w.db()->localData.filterId, 1);
        QCOMPARE(w.prop("searchedString"), QStringLiteral("Tea"));
        // The focus goes elsewhere meanwhile; the refresh hands it back.
        w.content->listWidget->gridView->setFocus(Qt::OtherFocusReason);
        QWidget* box = w.content->pTab->m_pFastSearch->lineEdit;
        QVERIFY(w.content->window()->focusWidget() != box);
        // Nothing is refreshed while the words are typed; the refresh waits
        // out the delay after the last one.
        QCOMPARE(refreshes.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 1, 20000);
        QVERIFY(clock.elapsed() >= 480);
        QCOMPARE(w.gridRows(), 1);
        QTest::qWait(700);
        QCOMPARE(refreshes.count(), 1);
        // The window's focus widget is the one that has the focus whenever the
        // window is active, so this holds whether or not it is now.
        QCOMPARE(w.content->window()->focusWidget(), box);

        w.content->slotOnSearch(QString());
        QCOMPARE(w.db()->localData.filterId, 0);
        QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 2, 20000);
        QCOMPARE(w.gridRows(), 4);
        QCOMPARE(modelResets.count(), 0);
    }

    // With "Ignore diaeresis" the delay is 1,000 ms and "e" finds "é".
    void ignoreDiaeresis() {
        SearchWindow w;
        QVERIFY(w.open([](C& db) { db.doc.docProperties.insert("Ignore diaeresis", "1"); }));
        // The time of the first refresh is kept as it comes, so that a busy
        // machine's late event loop cannot make the delay look short.
        QElapsedTimer clock;
        qint64 refreshedAfterMs = -1;
        const QMetaObject::Connection timing = connect(w.gridModel(), &QAbstractItemModel::modelReset, this, [&] {
            if (refreshedAfterMs < 0)
                refreshedAfterMs = clock.elapsed();
        });
        const auto untime = qScopeGuard([timing] { disconnect(timing); });
        clock.start();
        w.content->slotOnSearch("Cafe");
        QTRY_VERIFY_WITH_TIMEOUT(refreshedAfterMs >= 0, 20000);
        // Qt may fire a coarse timer up to 5 % early; the ordinary delay is 500 ms.
        QVERIFY2(refreshedAfterMs >= 950, qPrintable(QString::number(refreshedAfterMs)));
        QCOMPARE(w.gridRows(), 2);
    }

    void searchSettings_data() {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("conditions");
        QTest::addRow("none ticked") << QStringList() << "0" << 1;
        QTest::addRow("one field") << QStringList{"YEAR"} << "4" << 1;
        QTest::addRow("two fields") << QStringList{"NAME", "KIND"} << "name[,]kind" << 2;
    }
    void searchSettings() {
        QFETCH(QStringList, ticked);
        QFETCH(QString, stored);
        QFETCH(int, conditions);
        SearchWindow w;
        QVERIFY(w.open());
        w.content->pTab->m_pFastSearch->lineEdit->setText("Coin");
        QStringList rows;
        whenShown<CInfoDlgWin>([&rows, ticked](CInfoDlgWin* box) {
            rows = promptRows(box);
            rows << QString::number(box->width()) + "x" + QString::number(box->height()) << box->windowTitle();
            answerBox(box, ticked, true, false);
        });
        w.content->slotOnSearchSetting();
        // Image List and Icon fields are never offered.
        QCOMPARE(rows, (QStringList{"NAME[x]", "KIND", "YEAR", "400x230", "Search Settings"}));
        QCOMPARE(w.prop("fastSearchParam.fieldid"), stored);
        QCOMPARE(w.prop("fastSearchParam.op"), QStringLiteral("3"));
        const QVector<C::sFormulaElement>& search = w.db()->localData.searchFilter.elements;
        QCOMPARE(search.size(), conditions);
        for (const C::sFormulaElement& e : search) {
            QCOMPARE(e.flop, 1);
            QCOMPARE(e.value, QStringLiteral("Coin"));
        }
        QVERIFY(w.db()->localData.modified);
    }

    // Cancel keeps nothing of the prompt but the check box's clicks, and
    // empties the searched text.
    void searchSettingsCancel() {
        SearchWindow w;
        QVERIFY(w.open());
        w.db()->doc.docProperties.insert("fastSearchParam.fieldid", "name[,]kind");
        w.db()->doc.docProperties.insert("searchedString", "x");
        answerSearchSettings({"YEAR"}, false, true);
        w.content->slotOnSearchSetting();
        QCOMPARE(w.prop("fastSearchParam.fieldid"), QStringLiteral("name[,]kind"));
        QCOMPARE(w.prop("Ignore diaeresis"), QStringLiteral("1"));
        QCOMPARE(w.prop("searchedString"), QString());
    }

    // The stored values, a category with "#" among them.
    void tagsCommand() {
        SearchWindow w;
        QVERIFY(w.open());
        whenShown<CTagsDlgWin>([](CTagsDlgWin* frame) {
            QTreeWidgetItem* kind = frame->getContent()->tree->topLevelItem(0);
            for (int c = 0; c < kind->childCount(); ++c) {
                if (kind->child(c)->text(0).startsWith("Issue") || kind->child(c)->text(0).startsWith("Uncat")) {
                    kind->child(c)->setCheckState(0, Qt::Checked);
                }
            }
            frame->getContent()->doneButton->click();
        });
        w.content->OnTagsTrig();
        QCOMPARE(w.prop("tagFilterEna"), QStringLiteral("true"));
        QCOMPARE(w.prop("filterEnaAndVal"),
                 QStringLiteral("false[|]#true[|]Issue #5[,]Uncategorized#false[|]#false[|]#false[|]"));
        QCOMPARE(w.gridRows(), 2);
    }

    // The ribbon's Tags and Filter buttons run the two commands.
    void ribbonButtons() {
        SearchWindow w;
        QVERIFY(w.open());
        whenShown<CTagsDlgWin>([](CTagsDlgWin* frame) { frame->close(); });
        emit w.content->pTab->m_pTagsButton->clicked(true);
        QCOMPARE(w.prop("tagFilterEna"), QStringLiteral("false"));
        whenShown<CDataFilterDlgWin>([](CDataFilterDlgWin* frame) { frame->close(); });
        emit w.content->pTab->m_pFilterButton->clicked(true);
        QCOMPARE(w.prop("filterId"), QStringLiteral("0"));
    }

    // The stored tag filter comes back on opening, "#" inside a value too.
    void tagFilterReadBack() {
        SearchWindow w;
        QVERIFY(w.open([](C& db) {
            db.doc.docProperties.insert("tagFilterEna", "true");
            db.doc.docProperties.insert("filterEnaAndVal", "false[|]#true[|]Issue #5#false[|]#false[|]#false[|]");
        }));
        QVERIFY(w.db()->doc.tagFilterOn);
        QVERIFY(w.db()->doc.docHeader.at(1).catFilterOn);
        QCOMPARE(w.db()->doc.docHeader.at(1).catFilter, QStringList{"Issue #5"});
        QCOMPARE(w.gridRows(), 1);
    }

    void filterCommand_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("chosen"); // -1: leave the row
        QTest::addColumn<QString>("stored");
        QTest::addRow("named filter chosen") << 0 << 2 << "2";
        QTest::addRow("id past the rows") << 9 << -1 << "0";
        QTest::addRow("search kept") << 1 << -1 << "1";
    }
    void filterCommand() {
        QFETCH(int, start);
        QFETCH(int, chosen);
        QFETCH(QString, stored);
        SearchWindow w;
        QVERIFY(w.open([](C& db) {
            db.doc.filters.append(nameEqualsFilter("Old", "Tea"));
        }));
        w.db()->localData.filterId = start;
        w.db()->localData.modified = false;
        whenShown<CDataFilterDlgWin>([chosen](CDataFilterDlgWin* frame) {
            if (chosen >= 0) {
                frame->getContent()->filterList->setCurrentRow(chosen);
            }
            frame->close();
        });
        w.content->OnFilter();
        QCOMPARE(w.prop("filterId"), stored);
        QCOMPARE(w.prop("lastFilterId"), stored);
        QCOMPARE(w.db()->localData.filterId, stored.toInt());
        QVERIFY(w.db()->localData.modified);
        if (stored == "2") {
            QCOMPARE(w.gridRows(), 1);
        }
    }

    // After a search, a named filter or the tag filter the item page shows
    // the grid's current item: the one shown before while the grid still
    // lists it, else no item at all.
    void itemPageFollowsTheGrid_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("kept");
        QTest::addRow("search that lists the item") << "search" << "ea" << true;
        QTest::addRow("search that hides it") << "search" << "Beer" << false;
        QTest::addRow("named filter that hides it") << "filter" << "Beer" << false;
        QTest::addRow("tag filter that lists it") << "tags" << "Uncat" << true;
        QTest::addRow("tag filter that hides it") << "tags" << "Coin" << false;
        QTest::addRow("tree value that lists it") << "tree" << "Uncategorized" << true;
        QTest::addRow("tree value that hides it") << "tree" << "Coin" << false;
        QTest::addRow("All after a value that lists it") << "all" << "Uncategorized" << true;
    }
    void itemPageFollowsTheGrid() {
        QFETCH(QString, how);
        QFETCH(QString, value);
        QFETCH(bool, kept);
        SearchWindow w;
        QVERIFY(w.open([&](C& db) {
            db.doc.filters.append(nameEqualsFilter("Named", value));
        }));
        const int tea = 2;
        w.content->onSelectItem(tea);
        CItemPreview* preview = w.content->itemPreview;
        QCOMPARE(preview->currentRecord, w.db()->doc.records.at(tea));
        if (how == "search") {
            QSignalSpy refreshes(w.content->listWidget->gridView->model(), &QAbstractItemModel::layoutChanged);
            w.content->slotOnSearch(value);
            QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 1, 3000);
        } else if (how == "filter") {
            whenShown<CDataFilterDlgWin>([](CDataFilterDlgWin* frame) {
                frame->getContent()->filterList->setCurrentRow(2);
                frame->close();
            });
            w.content->OnFilter();
        } else if (how == "tree" || how == "all") {
            clickTree(*w.content, value);
            if (how == "all") {
                QVERIFY(w.gridRows() < 4);
                clickTree(*w.content, QString());
            }
        } else {
            whenShown<CTagsDlgWin>([value](CTagsDlgWin* frame) {
                QTreeWidgetItem* kind = frame->getContent()->tree->topLevelItem(0);
                for (int c = 0; c < kind->childCount(); ++c) {
                    if (kind->child(c)->text(0).startsWith(value)) {
                        kind->child(c)->setCheckState(0, Qt::Checked);
                    }
                }
                frame->getContent()->doneButton->click();
            });
            w.content->OnTagsTrig();
        }
        QCOMPARE(w.gridRows() < 4, how != "all");
        CDataGridView* grid = w.content->listWidget->gridView;
        if (kept) {
            QCOMPARE(preview->currentRecord, w.db()->doc.records.at(tea));
            QVERIFY(grid->currentItem());
            QCOMPARE(grid->currentItem()->data(g_nDocLineIDDataRole).toInt(), w.db()->doc.records.at(tea)->key);
        } else {
            QVERIFY(!preview->currentRecord);
            QVERIFY(!grid->currentItem());
        }
    }

    // A sort with a sub-sort, a value of the category tree, then "All": the
    // grid's order is a fresh sort by both keys, as the sort boxes show, and
    // the list report prints its rows in that order.
    void subSortSurvivesTreeClicks() {
        SearchWindow w;
        QVERIFY(w.open());
        // KIND (A-Z), then NAME (A-Z) among equal kinds.
        w.content->pTab->m_pSortingBox->setCurrentIndex(2 * 1);
        w.content->pTab->m_pSubSortingBox->setCurrentIndex(2 * 0 + 1);
        QStringList expected;
        {
            C* db = w.db();
            QVector<C::slinedata*> records = db->doc.records;
            const auto text = [db](C::slinedata* r, int field) { return db->fieldToText(r, field, false, false); };
            std::stable_sort(records.begin(), records.end(), [&text](C::slinedata* a, C::slinedata* b) {
                return text(a, 1) != text(b, 1) ? text(a, 1) < text(b, 1) : text(a, 0) < text(b, 0);
            });
            for (C::slinedata* r : records) {
                expected << text(r, 0);
            }
        }
        QCOMPARE(expected, (QStringList{"Tea", "Beer", "Café", "Cafe"}));
        QCOMPARE(gridNames(*w.content), expected);
        clickTree(*w.content, "Coin");
        QCOMPARE(gridNames(*w.content), (QStringList{"Beer", "Café"}));
        clickTree(*w.content, QString());
        QCOMPARE(gridNames(*w.content), expected);
        QCOMPARE(w.content->pTab->m_pSubSortingBox->getCurrentIndex(), 1);

        hxtest::UrlOpenRecorder opened;
        const QString pdf = w.dir.filePath("list.pdf");
        w.content->setSaveNameFunction([pdf](const QString&, const QString&, const QString&) { return pdf; });
        w.content->setPrintChoiceFunction([] { return 1; }); // every listed row
        w.content->setPageSettingsFunction([](QPrinter*) { return 0; });
        w.content->genPDFReport();
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        QStringList printed;
        for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split('\n')) {
            const QString first = line.simplified().section(' ', 0, 0);
            if (expected.contains(first)) {
                printed << first;
            }
        }
        QCOMPARE(printed, expected);
    }

    // After each search, clear, tree click and layout switch: the tree, when
    // its pane has width, equals a tree built from nothing, and the grid's
    // rows and order equal a fresh filter and sort of the records. Steps:
    // search:T and clear through the search command and its delayed run,
    // layout:N (0 "Vertical Split", 1 "Combined layout", 2 "Vertical", 3
    // "Horizontal"), value:V and all (tree clicks, in a layout that shows it).
    void treeAndGridFollowEveryStep_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addRow("searches in the default layout, then shown")
            << QStringList{"search:ea", "clear", "search:Caf", "layout:0", "clear", "layout:3"};
        QTest::addRow("tree clicks and switches")
            << QStringList{"layout:0", "value:Coin", "search:e", "layout:2", "clear", "search:Beer", "layout:1",
                           "all", "clear", "layout:3", "search:a", "layout:0", "value:Issue #5", "clear", "all"};
        QTest::addRow("an empty search result")
            << QStringList{"layout:3", "search:nothing", "layout:0", "clear", "layout:3", "search:T", "layout:0"};
    }
    void treeAndGridFollowEveryStep() {
        QFETCH(QStringList, steps);
        SearchWindow w;
        w.open([](C& db) {
            for (const char* name : {"Tarte", "Earl", "Cafe au lait"}) {
                auto* r = new C::slinedata;
                db.construcDataLine(r);
                r->setStringValue(0, QString::fromLatin1(name), C::etString, "name");
                r->setCategoryStringValue(1, QStringLiteral("Issue #5"), "kind");
                db.doc.records.append(r);
            }
        });
        QCOMPARE(w.db()->doc.records.size(), 7);
        CDedorazor& content = *w.content;
        // NAME (Z-A): the names differ, so the order has one answer whatever
        // order the rows had before.
        content.pTab->m_pSortingBox->setCurrentIndex(1);
        const auto delayedSearch = [&content](const QString& text) {
            content.slotOnSearch(text);
            QTimerEvent tick(content.searchTimerId);
            QCoreApplication::sendEvent(&content, &tick);
        };
        for (const QString& step : qAsConst(steps)) {
            const QString verb = step.section(':', 0, 0);
            const QString arg = step.section(':', 1);
            if (verb == "search") {
                delayedSearch(arg);
            } else if (verb == "clear") {
                delayedSearch(QString());
            } else if (verb == "layout") {
                content.layoutActions.at(arg.toInt())->trigger();
            } else if (verb == "value" || verb == "all") {
                clickTree(content, arg);
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
            QCoreApplication::processEvents();
            CCategoryList* panel = content.catList;
            if (panel->treeCanBeSeen()) {
                CCategoryList fresh(nullptr, nullptr);
                fresh.expandState = panel->expandState;
                fresh.updateMenu(w.db());
                QVERIFY2(!panel->treeOutOfDate(), qPrintable(step));
                QCOMPARE(treeLines(panel->tree), treeLines(fresh.tree));
            } else if (verb == "search" || verb == "clear") {
                // Unseen, a search leaves the tree to be built when shown.
                QVERIFY2(panel->treeOutOfDate(), qPrintable(step));
            }
            CDataGridView* grid = content.listWidget->gridView;
            DataGridModel model(new DataFileGridDataProvider(w.db(), panel->categoryChoice()), true);
            SortFilterDataGridModel proxy(&model, false, nullptr);
            proxy.sort(grid->header->sortIndicatorSection(), grid->header->sortIndicatorOrder());
            QCOMPARE(rowKeys(grid->model()), rowKeys(&proxy));
            if (QTest::currentTestFailed()) {
                qWarning() << "after" << step;
                return;
            }
        }
    }

    // newUid renews every icon id; without it none changes.
    void thumbnailRebuild_data() {
        QTest::addColumn<bool>("newUid");
        QTest::addRow("new ids") << true;
        QTest::addRow("same ids") << false;
    }
    void thumbnailRebuild() {
        QFETCH(bool, newUid);
        SearchWindow w;
        QVERIFY(w.open());
        QList<qint64> before;
        for (C::slinedata* r : w.db()->doc.records) {
            before << r->getSdtIcon(3, "icon").uid;
        }
        w.content->addThumbToCash(newUid);
        for (int i = 0; i < before.size(); ++i) {
            QCOMPARE(w.db()->doc.records.at(i)->getSdtIcon(3, "icon").uid != before.at(i), newUid);
        }
    }

    void userFilesFolder() {
        SearchWindow w;
        QVERIFY(w.open());
        hxtest::UrlOpenRecorder recorder;
        w.content->OnShowUserFiles();
        const QString folder = w.dir.filePath("Coins/custom-files/");
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(recorder.urls(), QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    // Modified and reported also after Cancel.
    void defaultValues() {
        SearchWindow w;
        QVERIFY(w.open());
        w.db()->localData.modified = false;
        QString title;
        w.content->setFormRunner([&title](CEntryDlgWin* form) {
            title = form->windowTitle();
            return 0;
        });
        w.content->OnDataDefValues();
        QCOMPARE(title, QStringLiteral("Default Fields Values"));
        QVERIFY(w.db()->localData.modified);
        QVERIFY(w.db()->doc.defaultLine->isDefaultValues);
    }
};

HX_TEST(TestSearchCommands)
#include "tst_searchcommands.moc"
