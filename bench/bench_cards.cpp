// The card list and the side-dialog item table over large databases.
#include "database/CDataFile.h"
#include "reports/CCardDesigner.h"
#include "settings/CAppSettings.h"
#include "views/CDataGrid.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/GridRoles.h"
#include "views/ICardDesigner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_cards {

// Two independent measurements run on data made in memory. The card benchmark builds a database
// here, puts a list widget over it and times filling and painting two pages, for 1,000 and 100,000
// records, so that the ratio shows how the cost grows with the collection. The sort benchmark
// fills one grid with random keys and sorts it again and again. In the database the header fields
// come before the lines are constructed, and the column numbers given to the setters follow the
// header's order.
std::unique_ptr<CDataFile> cardDatabase(int records, CAppSettings* settings) {
    auto df = std::make_unique<CDataFile>(nullptr, settings, false);
    df->setCFileName(QStringLiteral("cards.hx"));
    df->setCFilePath(QStringLiteral("/nonexistent"));
    for (const char* id : {"title", "country"}) {
        CDataFile::sdtype def;
        def.type = CDataFile::etString;
        def.fieldId = QString::fromLatin1(id);
        def.caption = def.fieldId;
        def.inList = 1;
        df->doc.docHeader.append(def);
    }
    df->construcDataLine(df->doc.defaultLine);
    df->doc.records.reserve(records);
    for (int i = 0; i < records; ++i) {
        auto* record = new CDataFile::slinedata;
        df->construcDataLine(record);
        record->setStringValue(0, QStringLiteral("Coin %1").arg(i), CDataFile::etString, "title");
        record->setStringValue(1, QStringLiteral("Country %1").arg(i % 97), CDataFile::etString, "country");
        df->doc.records.append(record);
    }
    df->doc.icon = QImage(16, 16, QImage::Format_ARGB32);
    df->genLocalData();
    return df;
}

// Seconds from showing the cards of `records` records to the first painted
// page, plus one page scrolled and painted.
double cardsToFirstPage(int records) {
    // The settings, database and condition are all passed to the list by address, so they are
    // declared before it and destroyed after it.
    CAppSettings settings;
    auto df = cardDatabase(records, &settings);
    CDataFile::sFormulaElement condition;
    CListWidget list(nullptr, &settings, df.get(), &condition, nullptr);
    list.resize(900, 600);
    list.cardList->resize(900, 590);
    // The grid is brought up to date and hidden before the timer starts, which keeps its cost out
    // of the result.
    list.gridView->updateGridView();
    list.gridView->hide();
    QElapsedTimer timer;
    timer.start();
    list.updateThumbs(df.get());
    list.cardList->show();
    // grab paints into a pixmap at once, so the time includes painting without waiting for the
    // event loop.
    list.cardList->viewport()->grab();
    QScrollBar* bar = list.cardList->verticalScrollBar();
    bar->setValue(bar->value() + bar->pageStep());
    list.cardList->viewport()->grab();
    return timer.nsecsElapsed() / 1e9;
}

void BM_CardsFirstPage(benchmark::State& state) {
    // The factory is set before any list is made and cleared at the end, since it outlasts this
    // function.
    ICardDesigner::setFactory(&CCardDesigner::make);
    double large = 0;
    double small = 0;
    for (auto _ : state) {
        small = cardsToFirstPage(1000);
        large = cardsToFirstPage(100000);
        // Only the large run is reported as the benchmark's time; building the databases and the
        // small run stay out of it.
        state.SetIterationTime(large);
    }
    state.counters["ms_1000"] = small * 1000;
    state.counters["ms_100000"] = large * 1000;
    state.counters["ratio"] = small > 0 ? large / small : 0; // target: at most 2
    ICardDesigner::setFactory(nullptr);
}
BENCHMARK(BM_CardsFirstPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Arg: 0 int sort values, 1 string sort values; 100,000 rows.
void BM_DataGridSort(benchmark::State& state) {
    const bool strings = state.range(0) == 1;
    CAppSettings settings;
    // The items receive this database's address, so it is declared before the grid and outlives
    // it.
    CDataFile df(nullptr, &settings, false);
    CDataGrid grid(&settings, QStringLiteral("bench"), nullptr);
    constexpr int rows = 100000;
    grid.setColumnCount(1);
    grid.setRowCount(rows);
    // The fixed seed gives the int and string runs the same numbers in the same rows.
    QRandomGenerator random(42);
    for (int i = 0; i < rows; ++i) {
        const int v = int(random.bounded(1000000));
        auto* item = new MyTableWidgetItem(&df);
        item->setText(QString::number(v));
        // The cell's text is the plain number in both runs; only the value under this role changes
        // type.
        item->setData(g_nItemStrValueDataRole, strings ? QVariant(QStringLiteral("Item %1").arg(v)) : QVariant(v));
        grid.setItem(i, 0, item);
    }
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        grid.sortItems(0, order); // target: under 1 s
        // Turning the order round makes each later pass reverse a sorted column instead of sorting
        // one already in order. Only the first pass meets the random order.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
}
BENCHMARK(BM_DataGridSort)->ArgNames({"strings"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace bench_cards
