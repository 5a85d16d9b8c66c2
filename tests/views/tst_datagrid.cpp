// The side-dialog item table: typed sorting of its cells, selection
// queries, keys and select-all.
#include "tests/common/HxTest.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "views/CDataGrid.h"
#include "views/GridRoles.h"
#include "views/simpleIconDelegate.h"

#include <QPainter>
#include <QStyleOptionViewItem>

#include <QScrollBar>

// QSignalSpy stores signal arguments as QVariants, so the pointer type carried by itemClicked has
// to be known to the meta-type system.
Q_DECLARE_METATYPE(QTableWidgetItem*)

class TestDataGrid : public QObject {
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CDataFile> df;

    // Sorts by column 0 in the default ascending order and reads the texts back from top to
    // bottom. Each row needs an item in column 0, because item() returns null for an unset cell.
    QStringList sortedColumn(CDataGrid& grid) {
        grid.sortItems(0);
        QStringList out;
        for (int row = 0; row < grid.rowCount(); ++row) {
            out << grid.item(row, 0)->text();
        }
        return out;
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<QTableWidgetItem*>();
    }
    // Qt Test runs this before each test function and again before each data row, so a record
    // appended to df in one run doesn't reach the next.
    void init() {
        settings = std::make_unique<CAppSettings>(nullptr);
        df = std::make_unique<CDataFile>(nullptr, settings.get(), false);
    }

    // values[i] and texts[i] describe the same cell; sorted holds the texts in the order expected
    // after sorting.
    void typedSort_data() {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("sorted");
        // Compared as text, "10" would come before "2".
        QTest::addRow("ints sort as numbers") << QVariantList{10, 2, 33} << QStringList{"10", "2", "33"}
                                              << QStringList{"2", "10", "33"};
        QTest::addRow("no sort value: the text") << QVariantList{QVariant(), QVariant(), QVariant()}
                                                 << QStringList{"b", "a", "c"} << QStringList{"a", "b", "c"};
        // Compared as text, "01/01/2021" would come first although it is the latest date.
        QTest::addRow("dates, not their display")
            << QVariantList{QDate(2020, 1, 2), QDate(2019, 12, 31), QDate(2021, 1, 1)}
            << QStringList{"02/01/2020", "31/12/2019", "01/01/2021"}
            << QStringList{"31/12/2019", "02/01/2020", "01/01/2021"};
        // The texts are already in alphabetical order, so only a comparison of the numbers gives z
        // (-1.0), x (2.5), y (10.0).
        QTest::addRow("doubles") << QVariantList{2.5, 10.0, -1.0} << QStringList{"x", "y", "z"}
                                 << QStringList{"z", "x", "y"};
        // NaN compares false against every number, so a plain less-than gives it no defined place;
        // the row pins it after 10.0.
        QTest::addRow("not-a-number last") << QVariantList{qQNaN(), 10.0, -1.0} << QStringList{"n", "y", "z"}
                                           << QStringList{"z", "y", "n"};
        // The text "e" would sort last, so its first place has to come from the empty list.
        QTest::addRow("empty string list as empty")
            << QVariantList{QStringList(), QStringList{"b"}, QStringList{"a"}} << QStringList{"e", "b", "a"}
            << QStringList{"e", "a", "b"};
    }
    void typedSort() {
        QFETCH(QVariantList, values);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, sorted);
        CDataGrid grid(settings.get(), "test", nullptr);
        grid.setColumnCount(1);
        grid.setRowCount(values.size());
        for (int i = 0; i < values.size(); ++i) {
            auto* item = new MyTableWidgetItem(df.get());
            item->setText(texts.at(i));
            // An invalid QVariant leaves the role unset, which is how the text fallback row gets
            // its cells.
            if (!values.at(i).isNull()) {
                item->setData(g_nItemStrValueDataRole, values.at(i));
            }
            grid.setItem(i, 0, item);
        }
        QCOMPARE(sortedColumn(grid), sorted);
    }

    void selectionAndKeys() {
        CDataGrid grid(settings.get(), "test", nullptr);
        grid.setColumnCount(3);
        grid.setRowCount(3);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                grid.setItem(r, c, new MyTableWidgetItem(df.get(), QString::number(r * 3 + c)));
            }
        }
        QSignalSpy clicked(&grid, &QTableWidget::itemClicked);
        QCOMPARE(grid.firstSelectedItem(), nullptr);
        QCOMPARE(grid.lastSelectedItem(), nullptr);
        QTest::keyClick(&grid, Qt::Key_Up);
        QCOMPARE(clicked.size(), 0);
        // A column far wider than the 200 pixel grid gives the horizontal scroll bar a range to
        // move in.
        grid.setColumnWidth(0, 2000);
        grid.resize(200, 200);
        grid.show();
        grid.setCurrentCell(1, 0);
        grid.selectRow(1);
        const int current = grid.currentRow();
        // Right scrolls the view by one step and leaves the current cell where it was.
        QTest::keyClick(&grid, Qt::Key_Right);
        QCOMPARE(grid.horizontalScrollBar()->value(), 1);
        QCOMPARE(grid.currentRow(), current);
        QCOMPARE(grid.currentColumn(), 0);
        // Down moves the selection from row 1 to row 2 and is reported through itemClicked, the
        // same signal a mouse click emits.
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(grid.lastSelectedItem()->row(), 2);

        QStringList order;
        connect(&grid, &CDataGrid::signalSelectAllStart, this, [&] { order << "start:" + QString::number(grid.selectedItemsCount()); });
        connect(&grid, &CDataGrid::signalSelectAllEnd, this, [&] { order << "end:" + QString::number(grid.selectedItemsCount()); });
        // Row 2 is still selected here; without clearing it the start handler would not count 0.
        // The end handler then sees all 3 x 3 = 9 cells.
        grid.clearSelection();
        grid.selectAll();
        QCOMPARE(order, (QStringList{"start:0", "end:9"}));
    }

    void pictureCell_data() {
        QTest::addColumn<bool>("withPictureItem");
        QTest::addRow("both items") << true;
        QTest::addRow("no item in column 1") << false;
    }
    // The picture column shows the no-image picture of a record without
    // pictures, from the table's own items.
    void pictureCell() {
        QFETCH(bool, withPictureItem);
        auto* record = new CDataFile::slinedata;
        df->doc.records.append(record);
        df->noImage = QImage(8, 8, QImage::Format_ARGB32);
        df->noImage.fill(Qt::red);
        CDataGrid grid(settings.get(), "test", nullptr);
        grid.setColumnCount(2);
        grid.setRowCount(1);
        auto* first = new MyTableWidgetItem(df.get(), QStringLiteral("coin"));
        // The record's key is stored on the column 0 item, while the cell painted below is in
        // column 1 of the same row.
        first->setData(g_nDocLineIDDataRole, record->key);
        grid.setItem(0, 0, first);
        if (withPictureItem) {
            grid.setItem(0, 1, new MyTableWidgetItem(df.get()));
        }
        simpleIconDelegate painter(df.get(), &grid, nullptr);
        QCOMPARE(painter.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(10, 10));
        QImage cell(40, 40, QImage::Format_ARGB32);
        cell.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = cell.rect();
        {
            // The inner scope ends the painter before the image's pixels are read.
            QPainter p(&cell);
            painter.paint(&p, option, grid.model()->index(0, 1));
        }
        // The centre of the 40 x 40 cell is red only if the no-image picture was drawn over the
        // white fill, which is expected just when column 1 has an item.
        QCOMPARE(cell.pixelColor(20, 20) == QColor(Qt::red), withPictureItem);
    }
};

HX_TEST(TestDataGrid)
#include "tst_datagrid.moc"
