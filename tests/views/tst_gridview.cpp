// The grid view: its items, column order, selection and keys over a real
// database.
#include "tests/common/HxTest.h"
#include "tests/views/GridFixture.h"
#include "settings/CAppSettings.h"
#include "settings/TextFolding.h"
#include "views/CCustomHeaderView.h"
#include "views/CDataGridView.h"
#include "views/CTableWidgetItem.h"
#include "views/DataFileGridDataProvider.h"
#include "views/DataGridModel.h"
#include "views/GridRoles.h"

#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionHeader>

using DF = CDataFile;

namespace {

// A database with five columns, wired as the item views container does.
struct View {
    // The order of the members matters. `view` is declared last and destroyed first, while the
    // database and the choice that its provider points at still exist.
    GridFixture fx;
    // The provider points at this object, so a test filters the grid by setting its fields and
    // then invalidating the proxy.
    FixedCategoryChoice choice;
    DataGridModel* model = nullptr;
    SortFilterDataGridModel* proxy = nullptr;
    std::unique_ptr<CDataGridView> view;

    // The number of positions sets the number of columns, six at most because the ids are taken
    // from a list of that size. A position of 0 hides the column. Column 2 holds numbers and the
    // others text.
    explicit View(const QList<int>& positions = {1, 2, 3, 4, 5}, CAppSettings* settings = nullptr) {
        const QStringList ids{"name", "kind", "price", "note", "code", "extra"};
        for (int i = 0; i < positions.size(); ++i) {
            const int n = fx.addColumn(i == 2 ? DF::etNumber : DF::etString, ids.at(i));
            fx.df->doc.docHeader[n].listPos = positions.at(i);
            // Each column gets a width of its own, 50, 51 and so on, so a width found in the wrong
            // place shows which column it came from.
            fx.df->doc.docHeader[n].colWidth = 50 + i;
        }
        fx.finish();
        fx.df->settings = settings;
        // The names are deliberately unsorted and fill column 0 only. The tests count on the
        // records 0 to 3 being pear, apple, leek and fig.
        for (const QString& name : {"pear", "apple", "leek", "fig"}) {
            fx.setText(fx.addRecord(), 0, name);
        }
        view = std::make_unique<CDataGridView>(fx.df.get(), nullptr, QStringLiteral("CListWidget"));
        model = new DataGridModel(new DataFileGridDataProvider(fx.df.get(), &choice), true);
        // The view shows the proxy, while setGridModel() gives it the source model behind it. Rows
        // in the view are therefore proxy rows and have to be mapped to reach a record. The proxy
        // takes the view as its parent.
        proxy = new SortFilterDataGridModel(model, false, view.get());
        view->setMapThroughProxy(true);
        view->setOwnsModel(true);
        view->setGridModel(model);
        view->setModel(proxy);
        // Comes last, when both models are in place and there are columns to lay out.
        view->updateGridView();
    }
    // A missing item gives the text "null", so a failed lookup shows up as a readable mismatch and
    // not as a crash.
    QString name(CTableWidgetItem* item) const { return item ? item->data(Qt::DisplayRole).toString() : "null"; }
};

// Notes the caption of each header section it draws.
class CaptionRecorder : public QProxyStyle {
public:
    // The header hands over the text it is about to draw, already shortened if it was too wide.
    // Recording it here gives the caption as the user sees it, and the call goes on to the base
    // style so that drawing is unchanged.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_HeaderLabel) {
            // The cast gives null when the option is not that of a header, so the section is read
            // only from an option that has one.
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
                captions[header->section] = header->text;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Keyed by logical section; a later paint replaces the earlier text. It is mutable because
    // drawControl() is const.
    mutable QMap<int, QString> captions;
};

} // namespace

// Every slot builds its own database and view, so a sort, a selection or a filter in one test does
// not reach the next.
class TestGridView : public QObject {
    Q_OBJECT
private slots:
    // A view without a model has to answer with null, 0 or -1. The last two calls have no result
    // to compare: the test passes if they return.
    void withoutModel() {
        GridFixture fx;
        fx.finish();
        CDataGridView view(fx.df.get(), nullptr, QStringLiteral("CListWidget"));
        QVERIFY(!view.item(0, 0));
        QVERIFY(!view.horizontalHeaderItem(0));
        QCOMPARE(view.rowCount(), 0);
        QCOMPARE(view.columnCount(), 0);
        QCOMPARE(view.row(nullptr), -1);
        QVERIFY(!view.firstSelectedItem());
        view.updateGridView();
        view.scrollToItem(nullptr);
    }

    // Asking for the same cell twice in a row gives the same object. Asking for another cell ends
    // the run, so the third request for row 1 makes a new item. The old pointers stay usable,
    // which is why `a` can still be read afterwards.
    void itemsAreCachedOnlyForARun() {
        View v;
        QVERIFY(!v.view->item(-1, 0));
        QVERIFY(!v.view->item(0, -1));
        CTableWidgetItem* a = v.view->item(1, 0);
        QCOMPARE(v.view->item(1, 0), a);
        CTableWidgetItem* b = v.view->item(2, 0);
        CTableWidgetItem* c = v.view->item(1, 0);
        QVERIFY(a != b && a != c && b != c);
        QCOMPARE(v.name(a), QStringLiteral("apple"));
        QCOMPARE(v.name(c), QStringLiteral("apple"));
        QCOMPARE(v.view->row(c), 1);
        QCOMPARE(v.view->column(c), 0);
    }

    // An item stands for a record and not for a place in the grid. "pear" is fetched at row 0 and,
    // after sorting, still has its text but reports row 3.
    void itemsFollowTheirRecordWhenSorted() {
        View v;
        CTableWidgetItem* pear = v.view->item(0, 0);
        v.proxy->sort(0, Qt::AscendingOrder);
        QCOMPARE(v.name(pear), QStringLiteral("pear"));
        QCOMPARE(v.view->row(pear), 3); // apple, fig, leek, pear
        int row = 0;
        int column = 1;
        // Changes both arguments in place, from what the view shows to the source model. View row
        // 0 is "apple" after the sort, and the column stays the same.
        v.view->mapToSourceIndices(row, column);
        QCOMPARE(row, 1); // apple is record 1
        QCOMPARE(column, 1);
    }

    void updateDropsItems() {
        View v;
        // QPointer becomes null when its object is deleted, which makes it possible to ask after
        // the update whether the item is gone.
        QPointer<CTableWidgetItem> held = v.view->item(0, 0);
        CTableWidgetItem copy = v.view->itemValue(0, 0);
        QCOMPARE(copy.data(Qt::DisplayRole).toString(), QStringLiteral("pear"));
        QCOMPARE(copy.view, v.view.get());
        v.view->updateGridView();
        QVERIFY(held.isNull());
        // The copy is a value owned by the test and outlives the update, but it no longer leads to
        // a record: both its text and its key are invalid.
        QVERIFY(!copy.data(Qt::DisplayRole).isValid());
        QVERIFY(!copy.data(g_nDocLineIDDataRole).isValid());
    }

    void headerItems() {
        View v;
        CTableWidgetItem* h = v.view->horizontalHeaderItem(2);
        QVERIFY(h);
        QCOMPARE(h->data(g_nColnamesfIdxRole).toInt(), 2);
        QVERIFY(!v.view->horizontalHeaderItem(-1));
        v.choice.field = 0;
        v.choice.value = QStringLiteral("no such name");
        // Setting the fields of `choice` sends no signal, so the proxy has to be told to filter
        // again.
        v.proxy->invalidate();
        QCOMPARE(v.view->rowCount(), 0);
        for (int c = 0; c < v.view->columnCount(); ++c) {
            // With all rows filtered out the columns still count, yet none of them has a header
            // item. Callers have to expect null even for a valid column.
            QVERIFY(!v.view->horizontalHeaderItem(c));
        }
    }

    // Positions are given by logical column, and the expected order lists the logical columns from
    // left to right.
    void columnOrder_data() {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QList<int>>("visualOrder"); // logical sections, visible first
        QTest::addColumn<QList<int>>("hidden");
        QTest::addRow("in order") << QList<int>{1, 2, 3, 4, 5} << QList<int>{0, 1, 2, 3, 4} << QList<int>{};
        // Column 1 has position 1, column 2 position 2 and column 0 position 3, which reads 1, 2,
        // 0 from left to right.
        QTest::addRow("3 1 2") << QList<int>{3, 1, 2} << QList<int>{1, 2, 0} << QList<int>{};
        // Position 0 does not sort before 1: it hides the column and moves it behind the visible
        // ones.
        QTest::addRow("position 0 hidden and last") << QList<int>{2, 0, 1} << QList<int>{2, 0, 1} << QList<int>{1};
        // Columns 1 and 3 share position 1, and columns 0 and 2 share position 2. Within each pair
        // the lower logical index goes first, so the result does not depend on how the sort treats
        // ties.
        QTest::addRow("equal positions keep logical order") << QList<int>{2, 1, 2, 1}
                                                            << QList<int>{1, 3, 0, 2} << QList<int>{};
    }
    void columnOrder() {
        QFETCH(QList<int>, positions);
        QFETCH(QList<int>, visualOrder);
        QFETCH(QList<int>, hidden);
        View v(positions);
        QList<int> order;
        for (int visual = 0; visual < v.view->header->count(); ++visual) {
            order << v.view->header->logicalIndex(visual);
        }
        QCOMPARE(order, visualOrder);
        for (int c = 0; c < positions.size(); ++c) {
            QCOMPARE(v.view->isColumnHidden(c), hidden.contains(c));
            // Qt reports a width of 0 for a hidden column; the others keep the width that View
            // gave them.
            QCOMPARE(v.view->columnWidth(c), hidden.contains(c) ? 0 : 50 + c);
        }
    }

    void columnsWidenWithTheTextScale_data() {
        QTest::addColumn<double>("scale");
        QTest::addRow("Normal") << 1.0;
        QTest::addRow("Large") << 1.5;
        QTest::addRow("Big") << 2.0;
    }
    void columnsWidenWithTheTextScale() {
        QFETCH(double, scale);
        CAppSettings settings;
        // The settings are declared before the view that points at them, so they are destroyed
        // after it.
        settings.uiScale = scale;
        View v({1, 2, 3, 4, 5}, &settings);
        for (int c = 0; c < 5; ++c) {
            // Widths are rounded to whole pixels: at 1.5, column 1 goes from 51 to 76.5 and so to
            // 77.
            QCOMPARE(v.view->columnWidth(c), qRound((50 + c) * scale));
        }
        // A width the user drags is kept as at the normal scale.
        QCOMPARE(v.view->storedColumnWidth(v.view->columnWidth(3)), 53);
        QCOMPARE(v.view->storedColumnWidth(qRound(120 * scale)), 120);
    }

    // A caption wider than its column ends in a mark that says it is cut;
    // one that fits is drawn whole.
    void cutCaptionsAreMarked_data() {
        QTest::addColumn<double>("scale");
        QTest::addRow("no style sheet") << 0.0;
        QTest::addRow("Normal") << 1.0;
        QTest::addRow("Big") << 2.0;
    }
    void cutCaptionsAreMarked() {
        QFETCH(double, scale);
        View v;
        // A scale of 0 is the case without a style sheet and is never passed on as a scale.
        if (scale > 0) {
            v.view->setStyleSheet(CDataGridView::headerStyleSheet(scale));
        }
        auto* recorder = new CaptionRecorder;
        v.view->header->setStyle(recorder);
        const QString wide = QStringLiteral("Kind of the piece and its metal");
        v.fx.df->localData.gridColumns[1].caption = wide;
        v.view->resize(700, 200);
        v.view->show();
        // The captions are recorded while painting, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(v.view.get()));
        const QString whole = v.proxy->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString();
        // Half the width of the full caption forces a cut in column 1, while 200 pixels leave room
        // for the short caption of column 2.
        v.view->setColumnWidth(1, v.view->header->fontMetrics().horizontalAdvance(wide) / 2);
        v.view->setColumnWidth(2, 200);
        // Showing and resizing may already have painted captions at other widths. They are
        // dropped, and repaint() paints at once, so the map is filled when the next line reads it.
        recorder->captions.clear();
        v.view->header->viewport()->repaint();
        const QString cut = recorder->captions.value(1);
        // U+2026 is the ellipsis. A length above 1 asks for at least one letter of the caption in
        // front of it.
        QVERIFY2(cut.size() > 1 && cut.endsWith(QChar(0x2026)), qPrintable(cut));
        // Without the mark, the rest has to be the unchanged beginning of the caption.
        QVERIFY(wide.startsWith(cut.chopped(1)));
        QFont font = v.view->header->font();
        if (scale > 0) {
            // With a style sheet the text is measured at the scaled size, 12 pixels at Normal and
            // 24 at Big, so that the width check uses the size expected on screen.
            font.setPixelSize(qRound(12 * scale));
        }
        QVERIFY2(QFontMetrics(font).horizontalAdvance(cut) <= v.view->columnWidth(1), qPrintable(cut));
        QCOMPARE(recorder->captions.value(2), whole);
    }

    // The sixth column has position 0 and is hidden, so its cells must not be counted as selected.
    void selection() {
        View v({1, 2, 3, 4, 5, 0});
        QSignalSpy changed(v.view.get(), &CDataGridView::itemSelectionChanged);
        v.view->selectRow(1);
        // Select without Clear adds row 3 to the selection and leaves row 1 in it.
        v.view->selectionModel()->select(v.proxy->index(3, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(v.view->selectedItemsCount(), 10); // two rows, five visible columns
        QVERIFY(changed.count() >= 1);
        QVERIFY(v.view->isItemSelected(v.view->item(1, 4)));
        QVERIFY(v.view->item(3, 0)->isSelected());
        QVERIFY(!v.view->item(0, 0)->isSelected());
        QCOMPARE(v.name(v.view->firstSelectedItem()), QStringLiteral("apple"));
        // First and last go by the row in the view: row 1 is the first selected row and row 3 the
        // last.
        QCOMPARE(v.view->row(v.view->lastSelectedItem()), 3);
    }

    // The start signal has to come before the selection changes and the end signal after it. The
    // counts prove it: 0 cells at the start, then four rows of five columns, 20 cells, at the end.
    void selectAllIsBracketed() {
        View v;
        QStringList events;
        connect(v.view.get(), &CDataGridView::signalSelectAllStart, this,
                [&] { events << "start:" + QString::number(v.view->selectedItemsCount()); });
        connect(v.view.get(), &CDataGridView::signalSelectAllEnd, this,
                [&] { events << "end:" + QString::number(v.view->selectedItemsCount()); });
        v.view->selectAll();
        QCOMPARE(events, (QStringList{"start:0", "end:20"}));
    }

    void leftRightScroll() {
        View v;
        // The five columns need 260 pixels together, so at 120 the view has to scroll sideways.
        v.view->resize(120, 200);
        v.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.view.get()));
        v.view->setCurrentCell(1, 1);
        QScrollBar* bar = v.view->horizontalScrollBar();
        // The keys move the bar between 0 and 2, so a shorter range would make the checks below
        // meaningless.
        QVERIFY(bar->maximum() > 2);
        bar->setValue(1);
        QTest::keyClick(v.view.get(), Qt::Key_Right);
        QCOMPARE(bar->value(), 2);
        QTest::keyClick(v.view.get(), Qt::Key_Left);
        QTest::keyClick(v.view.get(), Qt::Key_Left);
        // Two steps left from 2 reach 0. The current cell stays at row 1, column 1 all the while:
        // the arrow keys scroll and do not move it.
        QCOMPARE(bar->value(), 0);
        QCOMPARE(v.view->currentIndex().column(), 1);
        QCOMPARE(v.view->currentRow(), 1);
    }

    void doubleClickEmitsItem() {
        View v;
        // QSignalSpy stores arguments as QVariant, which needs the pointer type to be known to Qt.
        qRegisterMetaType<CTableWidgetItem*>();
        QSignalSpy spy(v.view.get(), &CDataGridView::itemDoubleClicked);
        // The signal is sent directly with a proxy index, so the test covers the step from index
        // to item without depending on mouse positions.
        emit v.view->doubleClicked(v.proxy->index(2, 0));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(v.name(spy.at(0).at(0).value<CTableWidgetItem*>()), QStringLiteral("leek"));
    }

    void setDataFile() {
        View v;
        QSignalSpy reset(v.model, &QAbstractItemModel::modelReset);
        v.view->setDataFile(v.fx.df.get());
        // Setting the database already shown must not reset the model, as a reset would cost the
        // user the selection.
        QCOMPARE(reset.count(), 0);
        GridFixture other;
        other.addColumn(DF::etString, "title");
        other.finish();
        other.setText(other.addRecord(), 0, "only");
        CTableWidgetItem* held = v.view->item(0, 0);
        v.view->setDataFile(other.df.get());
        // The item was fetched under the first database. It survives the change and reports the
        // new one.
        QCOMPARE(held->getDataFile(), other.df.get());
        QCOMPARE(reset.count(), 1);
        QCOMPARE(v.view->rowCount(), 1);
        v.view->setDataFile(v.fx.df.get()); // back before `other` goes
    }

    void folding() {
        GridFixture fx;
        fx.finish();
        CTableItemBase item(fx.df.get(), QString::fromUtf8("Café"));
        QCOMPARE(item.getTextNoModified(), QString::fromUtf8("Café"));
        // With these two properties set, the text for comparison loses its accents but keeps its
        // case: "Café" becomes "Cafe", not "cafe". Before that the same call gave the text
        // unchanged.
        fx.df->doc.docProperties["Ignore diaeresis"] = "1";
        fx.df->doc.docProperties["searchedString"] = "cafe";
        QCOMPARE(item.getTextNoModified(), QStringLiteral("Cafe"));
        item.setText(QString::fromUtf8("Über"));
        // getText() keeps the accent, so folding affects the text for comparison and not the one
        // stored.
        QCOMPARE(item.getText(), QString::fromUtf8("Über"));
        QString folded = QString::fromUtf8("Über");
        replaceModifiedCharacters(folded);
        QCOMPARE(item.getTextNoModified(), folded);
        // Has to stand before the item without a database is used. Qt Test also fails the test if
        // the announced message does not come, so this checks the warning as well.
        QTest::ignoreMessage(QtDebugMsg, "CTableWidgetItem::datafile == NULL");
        CTableItemBase orphan(nullptr, QString::fromUtf8("é"));
        // Without a database there are no properties to ask, so the text comes back unfolded.
        QCOMPARE(orphan.getTextNoModified(), QString::fromUtf8("é"));
    }
};
HX_TEST(TestGridView)
#include "tst_gridview.moc"
