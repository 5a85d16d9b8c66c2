// Sorting the item grid and building the category tree over large databases.
#include "database/CDataFile.h"
#include "views/CCategoryList.h"
#include "views/DataFileGridDataProvider.h"
#include "views/DataGridModel.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_views {

// Each value is a field's position in the list that makeDatabase builds. The setters fill records
// by it, and BM_GridSort passes it on as the grid column to sort, so the order here and in that
// list must stay the same.
enum Column { String, Number, Date, Authors, Category };

// Records with a string, a number, a date, an authors and a category field,
// all grid columns; the category has `values` distinct values.
std::unique_ptr<CDataFile> makeDatabase(int records, int values) {
    auto df = std::make_unique<CDataFile>(nullptr, nullptr, false);
    df->setCFileName(QStringLiteral("bench.hx"));
    df->setCFilePath(QStringLiteral("/nonexistent"));
    const QVector<QPair<int, QString>> fields{{CDataFile::etString, "title"},
                                              {CDataFile::etNumber, "price"},
                                              {CDataFile::etDate, "date"},
                                              {CDataFile::etAuthors, "authors"},
                                              {CDataFile::etCategory, "kind"}};
    for (const auto& field : fields) {
        CDataFile::sdtype def;
        def.type = field.first;
        def.fieldId = field.second;
        def.caption = field.second;
        def.inList = 1;
        df->doc.docHeader.append(def);
    }
    df->construcDataLine(df->doc.defaultLine);
    df->doc.records.reserve(records);
    // The fixed seed gives the same records on every run, so timings of separate runs compare.
    QRandomGenerator random(42);
    for (int i = 0; i < records; ++i) {
        auto* record = new CDataFile::slinedata;
        df->construcDataLine(record);
        const quint32 r = random.generate();
        record->setStringValue(String, QStringLiteral("Item %1").arg(r), CDataFile::etString, "title");
        record->setDoubleValue(Number, (r % 100000) * 0.25, "price");
        // Packs year, month and day as year << 16 | month << 8 | day. With r = 125 the parts are
        // 1905, 6 and 14, giving 14 June 1905. The day stops at 28, so it exists in every month.
        record->setDateIntValue(Date, int((1900 + r % 120) << 16 | (r % 12 + 1) << 8 | (r % 28 + 1)), "date");
        // At most 977 different names, so in larger databases many records tie when sorted by this
        // column.
        record->setListStringValue(Authors, {QStringLiteral("Jane %1 Austen").arg(r % 977)}, "authors");
        record->setCategoryStringValue(Category, QStringLiteral("Value %1").arg(r % values), "kind");
        df->doc.records.append(record);
    }
    df->doc.icon = QImage(16, 16, QImage::Format_ARGB32);
    df->genLocalData();
    return df;
}

// Args: column, records.
void BM_GridSort(benchmark::State& state) {
    const int column = int(state.range(0));
    const int records = int(state.range(1));
    // Declared before the model and proxy, so it is destroyed after them; the provider works on
    // its raw pointer.
    auto df = makeDatabase(records, 50);
    DataGridModel model(new DataFileGridDataProvider(df.get()), true);
    SortFilterDataGridModel proxy(&model, false, nullptr);
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        proxy.sort(column, order);
        // Flipping the order makes every pass ask for a different sort than the last, rather than
        // repeat one already in place.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.counters["rows"] = proxy.rowCount();
    state.counters["columns"] = proxy.columnCount();
}
BENCHMARK(BM_GridSort)
    ->ArgNames({"column", "records"})
    ->ArgsProduct({{String, Number, Date, Authors}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond);

// Arg: distinct category values; 100,000 records.
void BM_CategoryTree(benchmark::State& state) {
    auto df = makeDatabase(100000, int(state.range(0)));
    CCategoryList list(nullptr, nullptr);
    // Done once ahead of the loop, so only OnCatChange is timed.
    list.updateMenu(df.get());
    for (auto _ : state) {
        list.OnCatChange();
    }
    state.counters["values"] = double(state.range(0));
}
// With 100,000 records, 50 values average 2,000 records each and 10,000 values average 10, which
// sets few large groups against many small ones.
BENCHMARK(BM_CategoryTree)->ArgName("values")->Arg(50)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace bench_views
