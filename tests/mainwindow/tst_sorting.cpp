// Sorting the grid from its header and the ribbon's sort boxes, the sub-sort
// kept in the database, and the grid columns: widths, alignment and
// visibility through the header and its menu.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CTab.h"
#include "settings/CAppSettings.h"
#include "structure/CNewFileDlg.h"
#include "structure/CNewFileDlgWin.h"
#include "tests/common/HxTest.h"
#include "tests/common/UrlOpenRecorder.h"
#include "views/CCustomHeaderView.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "views/DataFileGridDataProvider.h"
#include "views/DataGridModel.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeDropDownComboBox.h"
#include "widgets/AweasomeMenuActionWidget.h"
#include "widgets/AweasomePopupMenuColumnar.h"

#include <QActionGroup>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

using C = CDataFile;

struct Row {
    const char* name;
    const char* country;
    int year;
};

// Stored in an order that no sort of this file gives.
const Row kRows[] = {
    {"A", "France", 1990}, {"B", "Canada", 1985}, {"C", "Germany", 1990}, {"D", "Austria", 1990},
    {"E", "Canada", 2000}, {"F", "Italy", 1985},  {"G", "Spain", 2000},   {"H", "Brazil", 1985},
};

enum Column { Name = 0, Country = 1, Year = 2 };

// Writes a database of three grid columns (Name, Country, Year) and one
// field that is not shown, with the rows above; `change` may alter it first.
bool writeSortingDatabase(const QString& path, const std::function<void(C&)>& change = nullptr) {
    C db(nullptr, nullptr, false);
    db.doc.docName = QStringLiteral("Coins");
    db.doc.cfuid = QStringLiteral("50f7ab1e");
    db.doc.forms.append(C::sForm{QStringLiteral("Main"), QIcon()});
    const struct {
        int type;
        const char* id;
        int listPos;
    } fields[] = {{C::etString, "name", 1}, {C::etString, "country", 2}, {C::etInteger, "year", 3}, {C::etText, "notes", 0}};
    for (const auto& f : fields) {
        C::sdtype def;
        def.type = f.type;
        def.fieldId = QString::fromLatin1(f.id);
        def.caption = def.fieldId.left(1).toUpper() + def.fieldId.mid(1);
        def.page = 1;
        def.inList = f.listPos ? 1 : 0;
        def.listPos = f.listPos;
        def.colWidth = 120;
        def.editSize = 0x0310;
        def.captionSize = 0x0210;
        db.doc.docHeader.append(def);
    }
    db.construcDataLine(db.doc.defaultLine);
    for (const Row& row : kRows) {
        auto* r = new C::slinedata;
        db.construcDataLine(r);
        r->setStringValue(0, QString::fromLatin1(row.name), C::etString, QStringLiteral("name"));
        r->setStringValue(1, QString::fromLatin1(row.country), C::etString, QStringLiteral("country"));
        r->setIntValue(2, row.year, C::etInteger, QStringLiteral("year"));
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

// A shown window content with the database at `path` opened as the user
// opens it.
std::unique_ptr<CDedorazor> openContent(const QString& path) {
    auto content = std::make_unique<CDedorazor>(nullptr);
    content->resize(1100, 700);
    content->move(0, 0);
    content->show();
    const QFileInfo info(path);
    content->datafile->setCFilePath(info.absolutePath());
    content->datafile->setCFileName(info.fileName());
    content->OnOpenDoc(true);
    content->setInfoFunction([](const QString& text, const QString&) { QFAIL(qPrintable("unexpected box: " + text)); });
    return content;
}

CDataGridView* grid(CDedorazor& content) {
    return content.listWidget->gridView;
}

// The grid's rows top to bottom as "Country Year Name" texts.
QStringList rows(CDedorazor& content) {
    QStringList texts;
    QAbstractItemModel* model = grid(content)->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const int index = content.datafile->getIndex(model->index(r, 0).data(256).toInt());
        if (index < 0) {
            texts << QStringLiteral("?");
            continue;
        }
        C::slinedata* record = content.datafile->doc.records.at(index);
        texts << QStringLiteral("%1 %2 %3")
                     .arg(content.datafile->fieldToText(record, Country, false, false),
                          content.datafile->fieldToText(record, Year, false, false),
                          content.datafile->fieldToText(record, Name, false, false));
    }
    return texts;
}

// A left click in the middle of header section `column`.
void clickHeader(CDedorazor& content, int column) {
    CCustomHeaderView* header = grid(content)->header;
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// A right press on the header at viewport x, as the header reports it.
void rightPress(CDedorazor& content, int x, const QPoint& global) {
    CCustomHeaderView* header = grid(content)->header;
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(x, header->height() / 2), QPointF(global), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    emit header->mousePressEventSignal(&event);
}

int sectionMiddle(CDedorazor& content, int column) {
    CCustomHeaderView* header = grid(content)->header;
    return header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
}

QString prop(CDedorazor& content, const char* key) {
    return content.datafile->doc.docProperties.value(QString::fromLatin1(key));
}

// A database with a grid column of every kind of sort value, values drawn
// from small pools so that many rows tie, with empty and odd values.
bool writeEveryKind(const QString& path, int sortState, const std::function<void(C&)>& change = nullptr) {
    C db(nullptr, nullptr, false);
    db.doc.docName = QStringLiteral("Kinds");
    db.doc.cfuid = QStringLiteral("50f7ab1f");
    db.doc.sortState = sortState;
    db.doc.forms.append(C::sForm{QStringLiteral("Main"), QIcon()});
    const QStringList pool{"Red", "Green", "Blue"};
    const struct {
        int type;
        const char* id;
    } fields[] = {{C::etString, "title"},  {C::etNumber, "price"},    {C::etInteger, "qty"},
                  {C::etDate, "date"},     {C::etText, "notes"},      {C::etCategory, "cat"},
                  {C::etFixedCategory, "grade"}, {C::etTags, "tags"}, {C::etRating, "stars"},
                  {C::etIcon, "icon"},     {C::etAuthors, "authors"}, {C::etFormula, "calc"},
                  {C::etLocation, "place"}, {C::etTime, "time"},      {C::etImageList, "pics"}};
    int position = 1;
    for (const auto& f : fields) {
        C::sdtype def;
        def.type = f.type;
        def.fieldId = QString::fromLatin1(f.id);
        def.caption = def.fieldId;
        def.page = 1;
        def.inList = 1;
        def.listPos = position++;
        def.colWidth = 60;
        def.editSize = 0x0310;
        def.captionSize = 0x0210;
        if (f.type == C::etCategory || f.type == C::etFixedCategory || f.type == C::etTags) {
            def.values = pool;
        }
        if (f.type == C::etFormula) {
            def.values = QStringList{"f_price * 2"};
        }
        db.doc.docHeader.append(def);
    }
    db.construcDataLine(db.doc.defaultLine);
    QRandomGenerator random(5);
    const auto pick = [&random](int n) { return int(random.bounded(n)); };
    const QStringList words{"", "apple", "Apple", "banana", "\u00e9clair", "10", "9"};
    const QStringList names{"Jane Austen", "Austen", "Mary Ann Evans", "  Jane   Austen ", "A B C D"};
    for (int i = 0; i < 60; ++i) {
        auto* r = new C::slinedata;
        db.construcDataLine(r);
        r->setStringValue(0, words.at(pick(words.size())), C::etString, "title");
        const int p = pick(6);
        r->setDoubleValue(1, p == 5 ? qQNaN() : p * 0.5 - 1, "price");
        r->setIntValue(2, pick(4) - 1, C::etInteger, "qty");
        r->setDateIntValue(3, pick(3) == 0 ? 0 : ((1990 + pick(3)) << 16) | ((pick(12) + 1) << 8) | (pick(28) + 1),
                           "date");
        r->setStringValue(4, words.at(pick(words.size())), C::etText, "notes");
        r->setCategoryStringValue(5, pick(4) == 3 ? QString() : pool.at(pick(3)), "cat");
        r->setFixedCategoryStringValue(6, pool.at(pick(3)), "grade");
        r->setListIntValue(7, pick(3) == 0 ? QList<int>() : QList<int>{pick(3), pick(3)}, "tags");
        r->setRatingIntValue(8, pick(6), "stars");
        r->setListStringValue(10, pick(4) == 0 ? QStringList() : QStringList{names.at(pick(names.size()))}, "authors");
        r->setSdtLocation(12, pick(3) * 10.0, pick(2) * 5.0, "place");
        r->setTimeIntValue(13, (pick(24) << 16) | (pick(3) * 15 << 8), "time");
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

// The record positions of the grid's rows, top to bottom.
QVector<int> gridOrder(CDedorazor& content) {
    QVector<int> order;
    QAbstractItemModel* model = grid(content)->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        order << content.datafile->getIndex(model->index(r, 0).data(256).toInt());
    }
    return order;
}

// `before` stably sorted by a fresh provider's own comparison of `column`,
// each comparison read afresh from the records.
QVector<int> providerOrder(CDataFile* db, QVector<int> before, int column, Qt::SortOrder order) {
    DataGridModel model(new DataFileGridDataProvider(db), true);
    std::stable_sort(before.begin(), before.end(), [&](int a, int b) {
        const QModelIndex left = model.index(a, column);
        const QModelIndex right = model.index(b, column);
        return order == Qt::AscendingOrder ? model.lessThan(left, right) : model.lessThan(right, left);
    });
    return before;
}

const QStringList kYearThenCountry = {
    "Brazil 1985 H", "Canada 1985 B", "Italy 1985 F",  "Austria 1990 D",
    "France 1990 A", "Germany 1990 C", "Canada 2000 E", "Spain 2000 G",
};

} // namespace

class TestSorting : public QObject {
    Q_OBJECT
private slots:
    // A database read anew or made from a kind takes its own stored sort
    // (the kind's: the first column, ascending), never the sort shown for
    // the collection before.
    void newOrOpenedTakesItsOwnSort_data() {
        QTest::addColumn<bool>("created");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addRow("read anew in the window") << false << int(Country) << false;
        QTest::addRow("made from a built-in kind") << true << 0 << false;
    }
    void newOrOpenedTakesItsOwnSort() {
        QFETCH(bool, created);
        QFETCH(int, column);
        QFETCH(bool, descending);
        QTemporaryDir dir;
        QVERIFY(writeSortingDatabase(dir.filePath("Coins.hx")));
        QVERIFY(writeSortingDatabase(dir.filePath("Other.hx"), [](C& db) { db.doc.sortState = Country; }));
        auto content = openContent(dir.filePath("Coins.hx"));
        content->OnGridMouseClicked(Year, Qt::DescendingOrder);
        QCOMPARE(content->pTab->m_pSortingBox->getCurrentIndex(), 2 * int(Year) + 1);
        if (created) {
            content->setAskFunction([](const QString&, const QString&) { return -1; }); // keep the changes unsaved
            content->setFolderChooser([&](const QString&, const QString&) { return dir.path(); });
            content->setWizardRunner([](CNewFileDlgWin* win) {
                CNewFileDlg* dlg = win->m_pNewFileDlg;
                dlg->m_pKindCombo->setCurrentIndex(dlg->m_pKindCombo->findData(100));
                dlg->m_pCollectionNameEdit->setText(QStringLiteral("Books"));
                dlg->OnOk();
            });
            content->OnNewDoc(false);
            QCOMPARE(content->datafile->doc.docType, 100);
        } else {
            content->datafile->setCFileName("Other.hx");
            content->OnOpenDoc(true);
            QCOMPARE(content->datafile->getCFileName(), QString("Other.hx"));
        }
        const int stored = column | (descending ? 0x10000 : 0);
        QCOMPARE(content->datafile->doc.sortState, stored);
        QCOMPARE(grid(*content)->header->sortIndicatorSection(), column);
        QCOMPARE(grid(*content)->header->sortIndicatorOrder(), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(content->pTab->m_pSortingBox->getCurrentIndex(), 2 * column + (descending ? 1 : 0));
        // What a save stores is that sort too.
        QVERIFY(content->saveDocument(false));
        QCOMPARE(content->datafile->doc.sortState, stored);
    }

    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    // Clicking a header sorts by it, a second click turns the order round,
    // and the ribbon's sort box shows the choice; choosing in the sort box
    // sorts the grid and moves the header's indicator.
    void headerClickAndSortBoxAgree() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Coins.hx");
        QVERIFY(writeSortingDatabase(path));
        auto content = openContent(path);
        AweasomeDropDownComboBox* sortBox = content->pTab->m_pSortingBox;
        QCOMPARE(sortBox->count(), 6);
        CCustomHeaderView* header = grid(*content)->header;

        clickHeader(*content, Country);
        QCOMPARE(header->sortIndicatorSection(), int(Country));
        const Qt::SortOrder first = header->sortIndicatorOrder();
        QCOMPARE(sortBox->getCurrentIndex(), 2 * Country + (first == Qt::DescendingOrder ? 1 : 0));
        QStringList countries;
        for (const QString& row : rows(*content)) {
            countries << row.section(' ', 0, 0);
        }
        QStringList sorted = countries;
        std::sort(sorted.begin(), sorted.end());
        if (first == Qt::DescendingOrder) {
            std::reverse(sorted.begin(), sorted.end());
        }
        QCOMPARE(countries, sorted);

        clickHeader(*content, Country);
        QVERIFY(header->sortIndicatorOrder() != first);
        QCOMPARE(sortBox->getCurrentIndex(), 2 * Country + (first == Qt::DescendingOrder ? 0 : 1));

        // Year (Z-A) from the box.
        sortBox->setCurrentIndex(2 * Year + 1);
        QCOMPARE(header->sortIndicatorSection(), int(Year));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(rows(*content).first().contains("2000"));
        QVERIFY(rows(*content).last().contains("1985"));
        QCOMPARE(sortBox->getCurrentIndex(), 2 * Year + 1);
    }

    // A header click and a sort-box choice each repaint the grid once, with
    // the rows laid out in their new order, and the current record and the
    // selection stay on the records they were on.
    void sortRepaintsTheGridOnce_data() {
        QTest::addColumn<bool>("fromBox");
        QTest::addRow("header click") << false;
        QTest::addRow("sort box") << true;
    }
    void sortRepaintsTheGridOnce() {
        QFETCH(bool, fromBox);
        QTemporaryDir dir;
        const QString path = dir.filePath("Coins.hx");
        QVERIFY(writeSortingDatabase(path));
        auto content = openContent(path);
        QVERIFY(QTest::qWaitForWindowExposed(content.get()));
        CDataGridView* view = grid(*content);
        struct Paints : QObject {
            int count = 0;
            QElapsedTimer since; // since the last paint
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) {
                    ++count;
                    since.restart();
                }
                return false;
            }
            // Waits until the grid has gone a while without a paint, so the
            // paints of its start (or of a late expose) are over; at most 10 s.
            void settle() {
                since.start();
                QDeadlineTimer deadline(10000);
                while (since.elapsed() < 300 && !deadline.hasExpired()) {
                    QTest::qWait(20);
                }
            }
        } paints;
        view->viewport()->installEventFilter(&paints);
        paints.settle();
        view->setCurrentCell(2, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const int key = view->model()->index(2, 0).data(256).toInt();
        paints.settle();

        paints.count = 0;
        if (fromBox) {
            content->pTab->m_pSortingBox->setCurrentIndex(2 * Year + 1);
        } else {
            clickHeader(*content, Year);
        }
        QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 1, 10000);
        paints.settle();
        QCOMPARE(paints.count, 1);
        QCOMPARE(view->header->sortIndicatorSection(), int(Year));
        QCOMPARE(view->currentIndex().data(256).toInt(), key);
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data(256).toInt(), key);
        QStringList years;
        for (const QString& row : rows(*content)) {
            years << row.section(' ', 1, 1);
        }
        QStringList sorted = years;
        std::stable_sort(sorted.begin(), sorted.end());
        if (view->header->sortIndicatorOrder() == Qt::DescendingOrder) {
            std::reverse(sorted.begin(), sorted.end());
        }
        QCOMPARE(years, sorted);
    }

    // The sub-sort orders rows of equal years by country; it is kept in the
    // database's properties and comes back after the file is saved, closed
    // and opened again.
    void subSortByCountryThenYearSurvivesReopening() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Coins.hx");
        QVERIFY(writeSortingDatabase(path));
        {
            auto content = openContent(path);
            // Name (Z-A) first, so that without the sub-sort the years would
            // keep a different order.
            content->pTab->m_pSortingBox->setCurrentIndex(2 * Name + 1);
            content->pTab->m_pSubSortingBox->setCurrentIndex(2 * Country + 1); // Country (A-Z)
            clickHeader(*content, Year);
            if (grid(*content)->header->sortIndicatorOrder() != Qt::AscendingOrder) {
                clickHeader(*content, Year);
            }
            QCOMPARE(rows(*content), kYearThenCountry);
            QCOMPARE(prop(*content, "subSortingId"), QString("country"));
            QCOMPARE(prop(*content, "subSortingIdAZ"), QString("true"));
            QCOMPARE(content->pTab->m_pSortingBox->getCurrentIndex(), 2 * Year);
            QVERIFY(content->datafile->localData.modified);
            QVERIFY(content->saveDocument(false));
        }
        auto content = openContent(path);
        QCOMPARE(content->pTab->m_pSubSortingBox->getCurrentIndex(), 2 * Country + 1);
        QCOMPARE(prop(*content, "subSortingId"), QString("country"));
        // The main sort comes back from the file; shuffle it and sort again.
        content->pTab->m_pSortingBox->setCurrentIndex(2 * Name + 1);
        content->pTab->m_pSortingBox->setCurrentIndex(2 * Year);
        QCOMPARE(rows(*content), kYearThenCountry);

        // The first entry ("sub sorting") takes the sub-sort away.
        content->pTab->m_pSubSortingBox->setCurrentIndex(0);
        QCOMPARE(prop(*content, "subSortingId"), QString());
        QCOMPARE(prop(*content, "subSortingIdAZ"), QString());
        content->pTab->m_pSortingBox->setCurrentIndex(2 * Name + 1);
        content->pTab->m_pSortingBox->setCurrentIndex(2 * Year);
        QCOMPARE(rows(*content).mid(0, 3), (QStringList{"Brazil 1985 H", "Italy 1985 F", "Canada 1985 B"}));
    }

    // A database opened with a stored sort and sub-sort shows its rows in
    // the order of a fresh two-key sort of the stored records: the
    // provider's sub-sort, then its stable main sort.
    void reopenedSubSortIsApplied_data() {
        QTest::addColumn<int>("sortState");
        QTest::addColumn<QString>("subId");
        QTest::addColumn<QString>("subAZ");
        QTest::addRow("category A-Z, date Z-A") << 5 << "date" << "";
        QTest::addRow("category Z-A, date A-Z") << (5 | 0x10000) << "date" << "true";
        QTest::addRow("qty A-Z, price Z-A") << 2 << "price" << "";
        QTest::addRow("grade A-Z, title A-Z") << 6 << "title" << "true";
        QTest::addRow("date Z-A, authors A-Z") << (3 | 0x10000) << "authors" << "true";
    }
    void reopenedSubSortIsApplied() {
        QFETCH(int, sortState);
        QFETCH(QString, subId);
        QFETCH(QString, subAZ);
        QTemporaryDir dir;
        const QString path = dir.filePath("Kinds.hx");
        // The sub-sort as the boxes store it.
        QVERIFY(writeEveryKind(path, sortState, [&](C& db) {
            db.doc.docProperties["subSortingId"] = subId;
            db.doc.docProperties["subSortingIdAZ"] = subAZ;
        }));
        auto content = openContent(path);
        CDataFile* db = content->datafile;
        QCOMPARE(db->doc.records.size(), 60);
        QVector<int> stored(db->doc.records.size());
        std::iota(stored.begin(), stored.end(), 0);
        const int subColumn = db->indexByFieldID(subId);
        const QVector<int> bySub = providerOrder(db, stored, subColumn,
                                                 subAZ == "true" ? Qt::AscendingOrder : Qt::DescendingOrder);
        const Qt::SortOrder main = (sortState & 0x10000) ? Qt::DescendingOrder : Qt::AscendingOrder;
        const QVector<int> expected = providerOrder(db, bySub, sortState & 0xFFFF, main);
        // The case must tell the two orders apart.
        QVERIFY(expected != providerOrder(db, stored, sortState & 0xFFFF, main));
        QCOMPARE(gridOrder(*content), expected);
        QCOMPARE(content->pTab->m_pSubSortingBox->getCurrentIndex(),
                 2 * subColumn + (subAZ == "true" ? 1 : 2));
        QVERIFY(!db->localData.modified);
    }

    // The PDF list of a reopened collection comes in the order of its sort
    // and sub-sort.
    void reopenedListReportFollowsSubSort() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Coins.hx");
        QVERIFY(writeSortingDatabase(path, [](C& db) {
            db.doc.sortState = Year;
            db.doc.docProperties["subSortingId"] = "country";
            db.doc.docProperties["subSortingIdAZ"] = ""; // Z-A
        }));
        auto content = openContent(path);
        const QStringList expected{"Italy 1985 F",   "Canada 1985 B", "Brazil 1985 H", "Germany 1990 C",
                                   "France 1990 A",  "Austria 1990 D", "Spain 2000 G", "Canada 2000 E"};
        QCOMPARE(rows(*content), expected);
        hxtest::UrlOpenRecorder opened;
        content->setSaveNameFunction([&](const QString&, const QString&, const QString&) {
            return dir.filePath("list.pdf");
        });
        content->setPageSettingsFunction([](QPrinter*) { return 0; });
        content->setPrintChoiceFunction([] { return 1; }); // every row, not the selected one
        content->genPDFReport();
        QCOMPARE(opened.urls().size(), 1);
        QProcess text;
        text.start("pdftotext", {"-layout", dir.filePath("list.pdf"), "-"});
        QVERIFY(text.waitForFinished(30000));
        QStringList printed;
        for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split('\n')) {
            const QStringList cells = line.simplified().split(' ');
            if (cells.size() == 3 && cells.at(0).size() == 1 && cells.at(0) != "1") {
                printed << QStringLiteral("%1 %2 %3").arg(cells.at(1), cells.at(2), cells.at(0));
            }
        }
        QCOMPARE(printed, expected);
    }

    // Whatever the kind of the column, the grid shows the rows in the order
    // the provider's own comparison gives, stably from the order before:
    // the sort restored at opening and every choice of the sort box.
    void gridOrderIsTheProvidersSort_data() {
        QTest::addColumn<int>("sortState");
        QTest::addRow("opened by title") << 0;
        QTest::addRow("opened by date, descending") << (3 | 0x10000);
    }
    void gridOrderIsTheProvidersSort() {
        QFETCH(int, sortState);
        QTemporaryDir dir;
        const QString path = dir.filePath("Kinds.hx");
        QVERIFY(writeEveryKind(path, sortState));
        auto content = openContent(path);
        CDataFile* db = content->datafile;
        QCOMPARE(db->doc.records.size(), 60);
        QVector<int> stored(db->doc.records.size());
        std::iota(stored.begin(), stored.end(), 0);
        const Qt::SortOrder opened = (sortState & 0x10000) ? Qt::DescendingOrder : Qt::AscendingOrder;
        QCOMPARE(gridOrder(*content), providerOrder(db, stored, sortState & 0xFFFF, opened));

        AweasomeDropDownComboBox* sortBox = content->pTab->m_pSortingBox;
        const int columns = grid(*content)->columnCount();
        QCOMPARE(columns, 15);
        for (int column = 0; column < columns; ++column) {
            for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
                const QVector<int> before = gridOrder(*content);
                sortBox->setCurrentIndex(2 * column + (order == Qt::DescendingOrder ? 1 : 0));
                QCOMPARE(grid(*content)->header->sortIndicatorSection(), column);
                QVERIFY2(gridOrder(*content) == providerOrder(db, before, column, order),
                         qPrintable(QStringLiteral("column %1, %2").arg(column).arg(int(order))));
            }
        }
        // A header click sorts the same way.
        const QVector<int> before = gridOrder(*content);
        clickHeader(*content, 0);
        QCOMPARE(gridOrder(*content), providerOrder(db, before, 0, grid(*content)->header->sortIndicatorOrder()));
    }

    // A search, back to every record, a record changed and another search:
    // each time the grid shows the rows the search lets through in the
    // order of the provider's own sort of them in stored order, as a sort
    // from scratch gives, whatever the previous sorts kept.
    void searchesKeepTheProvidersSort_data() {
        QTest::addColumn<int>("sortState");
        QTest::addRow("title") << 0;
        QTest::addRow("price, descending") << (1 | 0x10000);
        QTest::addRow("notes") << 4;
        QTest::addRow("authors, descending") << (10 | 0x10000);
        QTest::addRow("category") << 5;
    }
    void searchesKeepTheProvidersSort() {
        QFETCH(int, sortState);
        QTemporaryDir dir;
        const QString path = dir.filePath("Kinds.hx");
        QVERIFY(writeEveryKind(path, sortState));
        auto content = openContent(path);
        CDataFile* db = content->datafile;
        const int column = sortState & 0xFFFF;
        const Qt::SortOrder order = (sortState & 0x10000) ? Qt::DescendingOrder : Qt::AscendingOrder;
        // The search condition as the quick search sets it, then its
        // delayed refresh.
        const auto search = [&](const QString& text) {
            C::sFormulaElement condition = content->quickSearch;
            condition.fieldIndex = db->indexByFieldID(QStringLiteral("notes"));
            condition.fieldIds.clear();
            condition.op = C::foContains;
            condition.value = text;
            condition.valueNoModified = text;
            db->doc.docProperties[QStringLiteral("searchedString")] = text;
            db->localData.searchFilter.elements = {condition};
            db->localData.filterId = text.isEmpty() ? 0 : 1;
            content->UpdateList(true, false, QString());
        };
        const auto shownInOrder = [&] {
            QVector<int> passed;
            for (int i = 0; i < db->doc.records.size(); ++i) {
                if (db->checkFilter(db->doc.records.at(i))) {
                    passed << i;
                }
            }
            return gridOrder(*content) == providerOrder(db, passed, column, order);
        };
        search(QStringLiteral("a"));
        const int found = grid(*content)->rowCount();
        QVERIFY(found > 0 && found < 60);
        QVERIFY(shownInOrder());
        search(QString());
        QCOMPARE(grid(*content)->rowCount(), 60);
        QVERIFY(shownInOrder());
        for (int i = 0; i < 60; i += 4) {
            C::slinedata* r = db->doc.records.at(i);
            r->setStringValue(0, QStringLiteral("zebra"), C::etString, "title");
            r->setStringValue(4, i % 8 ? QStringLiteral("Banana") : QString(), C::etText, "notes");
            r->setDoubleValue(1, 7.5, "price");
            r->setCategoryStringValue(5, QStringLiteral("Amber"), "cat");
            r->setListStringValue(10, {QStringLiteral("Zed Alpha")}, "authors");
        }
        search(QStringLiteral("an"));
        QVERIFY(grid(*content)->rowCount() > 0);
        QVERIFY(shownInOrder());
        search(QString());
        QVERIFY(shownInOrder());
    }

    // The stored sub-sort selects its entry when the boxes are rebuilt; a
    // field without a grid column, or no sub-sort, selects the first entry.
    void storedSubSortSelectsItsEntry_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("ascending");
        QTest::addColumn<int>("entry");
        QTest::addRow("Country A-Z") << "country" << "true" << 2 * Country + 1;
        QTest::addRow("Year Z-A") << "year" << "" << 2 * Year + 2;
        QTest::addRow("other text than true is descending") << "year" << "True" << 2 * Year + 2;
        QTest::addRow("field not in the grid") << "notes" << "true" << 0;
        QTest::addRow("unknown field") << "gone" << "true" << 0;
        QTest::addRow("none") << "" << "" << 0;
    }
    void storedSubSortSelectsItsEntry() {
        QFETCH(QString, id);
        QFETCH(QString, ascending);
        QFETCH(int, entry);
        QTemporaryDir dir;
        const QString path = dir.filePath("Coins.hx");
        QVERIFY(writeSortingDatabase(path, [&](C& db) {
            db.doc.docProperties["subSortingId"] = id;
            db.doc.docProperties["subSortingIdAZ"] = ascending;
        }));
        auto content = openContent(path);
        QCOMPARE(content->pTab->m_pSubSortingBox->count(), 7);
        QCOMPARE(content->pTab->m_pSubSortingBox->getCurrentIndex(), entry);
        // Opening is not a change.
        QVERIFY(!content->datafile->localData.modified);
    }

    // Resizing stores the width, at least 8; a hidden column stores nothing.
    void resizeStoresWidth_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("stored");
        QTest::addRow("wider") << 200 << false << 200;
        QTest::addRow("3 pixels") << 3 << false << 8;
        QTest::addRow("8 pixels") << 8 << false << 8;
        QTest::addRow("hidden column") << 200 << true << 120;
    }
    void resizeStoresWidth() {
        QFETCH(int, size);
        QFETCH(bool, hidden);
        QFETCH(int, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath("Coins.hx");
        QVERIFY(writeSortingDatabase(path));
        auto content = openContent(path);
        if (hidden) {
            grid(*content)->setColumnHidden(Country, true);
            content->datafile->localData.modified = false;
        }
        // The header itself stops a drag at its minimum section size; the
        // slot gets the size the header reports.
        grid(*content)->header->setMinimumSectionSize(1);
        grid(*content)->header->resizeSection(Country, size);
        QCOMPARE(content->datafile->doc.docHeader.at(Country).colWidth, stored);
        QCOMPARE(content->datafile->localData.modified, !hidden);
    }

    // Moving a section stores the visual order in the grid positions.
    void moveStoresOrder() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Coins.hx");
        QVERIFY(writeSortingDatabase(path));
        auto content = openContent(path);
        grid(*content)->header->moveSection(grid(*content)->header->visualIndex(Year), 1);
        const QVector<C::sdtype>& defs = content->datafile->doc.docHeader;
        QCOMPARE((QList<int>{defs.at(Name).listPos, defs.at(Country).listPos, defs.at(Year).listPos}),
                 (QList<int>{1, 3, 2}));
        QVERIFY(content->datafile->localData.modified);
    }

    // The header menu: three alignment entries with the column's alignment
    // checked, then one entry per column with the first one disabled; a
    // press beyond the last column opens nothing.
    void headerMenuEntries() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Coins.hx");
        QVERIFY(writeSortingDatabase(path, [](C& db) { db.doc.docHeader[Country].colAlign = 2; }));
        auto content = openContent(path);
        rightPress(*content, sectionMiddle(*content, Country), QPoint(200, 100));
        QVERIFY(content->fieldListMenu->isVisible());
        QVERIFY(content->pAlignGroup);
        const QList<QAction*> align = content->pAlignGroup->actions();
        QCOMPARE(align.size(), 3);
        QCOMPARE((QList<bool>{align[0]->isChecked(), align[1]->isChecked(), align[2]->isChecked()}),
                 (QList<bool>{false, false, true}));
        QCOMPARE(content->columnActions.size(), 3);
        QCOMPARE(content->columnActions.at(Country)->text(), QString("Country"));
        QVERIFY(!content->columnActions.at(Name)->isEnabled());
        QVERIFY(content->columnActions.at(Country)->isEnabled());
        for (AweasomeAction* action : qAsConst(content->columnActions)) {
            QVERIFY(action->isChecked());
        }
        QActionGroup* spare = content->pSpareColumnGroup;
        QVERIFY(spare);
        content->fieldListMenu->hide();

        // Opened again: the spare group stays, the alignment group is new.
        rightPress(*content, sectionMiddle(*content, Year), QPoint(200, 100));
        QCOMPARE(content->pSpareColumnGroup, spare);
        QVERIFY(content->pAlignGroup->actions().at(0)->isChecked());
        content->fieldListMenu->hide();

        CCustomHeaderView* header = grid(*content)->header;
        const int beyond = header->sectionViewportPosition(Year) + header->sectionSize(Year) + 5;
        QVERIFY(beyond < header->viewport()->width());
        content->columnActions.clear();
        rightPress(*content, beyond, QPoint(200, 100));
        QVERIFY(!content->fieldListMenu->isVisible());
        QVERIFY(content->columnActions.isEmpty());
    }

    // The menu opened near the right edge is moved left so that it ends 10
    // pixels before the screen's width; elsewhere it opens where pressed.
    // With 40 grid columns the menu needs more than one column of rows: at
    // every opening, its first included, wherever the header and the window
    // are on the screen, every column's entry lies on the screen and can be
    // reached, and where its columns fit below the press it opens there.
    void manyColumnsMenuOnScreen_data() {
        QTest::addColumn<QList<QPoint>>("presses"); // screen positions, opened in turn
        QTest::addColumn<QList<bool>>("atPress");   // each opening's top left at the press
        QTest::addColumn<int>("windowX");
        QTest::addRow("near the top") << QList<QPoint>{{100, 100}, {100, 100}} << QList<bool>{true, true} << 0;
        QTest::addRow("low, then high") << QList<QPoint>{{300, 600}, {300, 60}} << QList<bool>{true, true} << 0;
        QTest::addRow("near the bottom") << QList<QPoint>{{200, 870}, {200, 870}} << QList<bool>{false, false} << 0;
        QTest::addRow("near the bottom right") << QList<QPoint>{{1420, 880}} << QList<bool>{false} << 0;
        QTest::addRow("high, then near the bottom")
            << QList<QPoint>{{600, 40}, {600, 860}} << QList<bool>{true, false} << 0;
        // The move away from the right edge counts the window's place, which
        // can push the menu past the left edge.
        QTest::addRow("window on the right, pressed near the right")
            << QList<QPoint>{{1300, 100}} << QList<bool>{false} << 1200;
    }
    void manyColumnsMenuOnScreen() {
        QFETCH(QList<QPoint>, presses);
        QFETCH(QList<bool>, atPress);
        QFETCH(int, windowX);
        QTemporaryDir dir;
        const QString path = dir.filePath("Coins.hx");
        QVERIFY(writeSortingDatabase(path, [](C& db) {
            for (int k = 1; k <= 37; ++k) {
                C::sdtype def = db.doc.docHeader.at(Country);
                def.fieldId = QStringLiteral("extra%1").arg(k);
                def.caption = QStringLiteral("Extra field %1").arg(k);
                def.listPos = 3 + k;
                def.colWidth = 30;
                db.doc.docHeader.append(def);
            }
        }));
        auto content = openContent(path);
        content->move(windowX, 0);
        QTRY_COMPARE(content->x(), windowX);
        QCOMPARE(content->datafile->localData.gridColumns.size(), 40);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        AweasomePopupMenuColumnar* menu = content->fieldListMenu;
        for (int i = 0; i < presses.size(); ++i) {
            const QPoint& at = presses.at(i);
            rightPress(*content, sectionMiddle(*content, Name), at);
            QVERIFY(menu->isVisible());
            QCOMPARE(content->columnActions.size(), 40);
            const QRect shown(menu->pos(), menu->size());
            QVERIFY2(screen.contains(shown), qPrintable(QStringLiteral("pressed at %1,%2: the menu covers %3,%4 %5x%6")
                                                             .arg(at.x()).arg(at.y()).arg(shown.x()).arg(shown.y())
                                                             .arg(shown.width()).arg(shown.height())));
            for (AweasomeAction* action : qAsConst(content->columnActions)) {
                AweasomeMenuActionWidget* row = action->getWidget();
                QVERIFY(row);
                const QRect place(row->mapTo(menu, QPoint(0, 0)), row->size());
                QVERIFY2(row->isVisible() && QRect(QPoint(0, 0), menu->size()).contains(place),
                         qPrintable(QStringLiteral("pressed at %1,%2: \"%3\" at %4,%5 in a menu of %6x%7")
                                        .arg(at.x()).arg(at.y()).arg(action->text()).arg(place.x()).arg(place.y())
                                        .arg(menu->width()).arg(menu->height())));
            }
            QVERIFY2((menu->pos() == at) == atPress.at(i),
                     qPrintable(QStringLiteral("pressed at %1,%2: the menu opened at %3,%4")
                                    .arg(at.x()).arg(at.y()).arg(menu->x()).arg(menu->y())));
            menu->hide();
        }
    }

    void menuNearRightEdgeStaysOnScreen() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Coins.hx");
        QVERIFY(writeSortingDatabase(path));
        auto content = openContent(path);
        const int screen = content->startScreenWidth;
        QVERIFY(screen > 400);
        rightPress(*content, sectionMiddle(*content, Year), QPoint(100, 120));
        AweasomePopupMenuColumnar* menu = content->fieldListMenu;
        QCOMPARE(menu->pos(), QPoint(100, 120));
        const int width = menu->width();
        menu->hide();

        rightPress(*content, sectionMiddle(*content, Year), QPoint(screen - 5, 120));
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->x() + menu->width() + content->x(), screen - 10);
        QCOMPARE(menu->width(), width);
        QCOMPARE(menu->y(), 120);
        menu->hide();
    }

    // Unchecking a column hides it; checking it again shows it at its
    // previous place with its stored width. Both are changes to save, and
    // so is an alignment.
    void hiddenColumnComesBackInPlace() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Coins.hx");
        QVERIFY(writeSortingDatabase(path));
        auto content = openContent(path);
        CDataGridView* view = grid(*content);
        view->header->resizeSection(Country, 150);
        content->datafile->localData.modified = false;

        rightPress(*content, sectionMiddle(*content, Name), QPoint(100, 100));
        content->columnActions.at(Country)->trigger();
        content->fieldListMenu->hide();
        QVERIFY(view->isColumnHidden(Country));
        QCOMPARE(content->datafile->doc.docHeader.at(Country).listPos, 0);
        QVERIFY(content->datafile->localData.modified);

        content->datafile->localData.modified = false;
        rightPress(*content, sectionMiddle(*content, Name), QPoint(100, 100));
        QVERIFY(!content->columnActions.at(Country)->isChecked());
        content->columnActions.at(Country)->trigger();
        content->fieldListMenu->hide();
        QVERIFY(!view->isColumnHidden(Country));
        QCOMPARE(content->datafile->doc.docHeader.at(Country).listPos, 2);
        QCOMPARE(view->header->visualIndex(Country), 1);
        QCOMPARE(view->columnWidth(Country), 150);
        QCOMPARE(content->datafile->doc.docHeader.at(Country).colWidth, 150);
        QVERIFY(content->datafile->localData.modified);

        // Alignment: Center for Year.
        content->datafile->localData.modified = false;
        rightPress(*content, sectionMiddle(*content, Year), QPoint(100, 100));
        qobject_cast<AweasomeAction*>(content->pAlignGroup->actions().at(1))->trigger();
        content->fieldListMenu->hide();
        QCOMPARE(int(content->datafile->doc.docHeader.at(Year).colAlign), 1);
        QVERIFY(content->datafile->localData.modified);

        // All of it is in the file after a save.
        QVERIFY(content->saveDocument(false));
        content.reset();
        auto reopened = openContent(path);
        QCOMPARE(reopened->datafile->doc.docHeader.at(Country).colWidth, 150);
        QCOMPARE(int(reopened->datafile->doc.docHeader.at(Year).colAlign), 1);
        QVERIFY(!grid(*reopened)->isColumnHidden(Country));
    }

    // The first column's entry is disabled, so a click on its menu row does
    // nothing, where a click on another column's row hides that column.
    void firstColumnCannotBeHidden() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Coins.hx");
        QVERIFY(writeSortingDatabase(path));
        auto content = openContent(path);
        const auto clickRow = [&](int column) {
            rightPress(*content, sectionMiddle(*content, Name), QPoint(100, 100));
            AweasomeAction* entry = content->columnActions.at(column);
            QVERIFY(entry->getWidget());
            QTRY_VERIFY(entry->getWidget()->isVisible());
            QTest::mouseClick(entry->getWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
            content->fieldListMenu->hide();
        };
        clickRow(Name);
        QVERIFY(!grid(*content)->isColumnHidden(Name));
        QCOMPARE(content->datafile->doc.docHeader.at(Name).listPos, 1);
        clickRow(Year);
        QVERIFY(grid(*content)->isColumnHidden(Year));
        QCOMPARE(content->datafile->doc.docHeader.at(Year).listPos, 0);
    }
};

HX_TEST(TestSorting)
#include "tst_sorting.moc"
