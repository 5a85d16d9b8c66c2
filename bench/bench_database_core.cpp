// Record ids and record texts over a database of 100,000 records.
#include "database/CDataFile.h"

#include <QSet>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_database_core {

constexpr int kRecords = 100000;

// The setters below address a field by its position in this list and repeat its id, so reordering
// the entries means changing both arguments of each setter call. Position 2, the date, is given no
// value here.
std::unique_ptr<CDataFile> makeDatabase() {
    auto df = std::make_unique<CDataFile>(nullptr, nullptr, false);
    const QVector<QPair<int, QString>> fields{{3, "title"}, {0, "price"}, {2, "date"}, {9, "tags"}, {13, "authors"}};
    for (const auto& field : fields) {
        CDataFile::sdtype def;
        def.type = field.first;
        def.fieldId = field.second;
        def.values = QStringList{"Red", "Blue", "Green"};
        df->doc.docHeader.append(def);
    }
    // Runs once the header is complete, since the lines are built for the fields it lists.
    df->construcDataLine(df->doc.defaultLine);
    df->doc.records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        auto* record = new CDataFile::slinedata;
        df->construcDataLine(record, {}, false);
        record->setStringValue(0, QStringLiteral("Item %1 Zürich").arg(i), CDataFile::etString, "title");
        record->setDoubleValue(1, i * 1.25, "price");
        // Two different positions in the three-entry values list: record 4 gets 1 and 2, record 5
        // gets 2 and 0.
        record->setListIntValue(3, {i % 3, (i + 1) % 3}, "tags");
        record->setListStringValue(4, {"Jane Austen", "Ludwig van Beethoven"}, "authors");
        df->doc.records.append(record);
    }
    return df;
}

// Every record starts with id 0; all must get distinct ids.
void BM_UniqueIds100k(benchmark::State& state) {
    auto df = makeDatabase();
    for (auto _ : state) {
        // The ids of the previous iteration are cleared off the clock; otherwise later iterations
        // would time records that already have ids.
        state.PauseTiming();
        for (CDataFile::slinedata* record : qAsConst(df->doc.records)) {
            record->staticID = 0;
        }
        state.ResumeTiming();
        df->OnChectDBToUStaticID();
    }
    // Checks the ids left by the last iteration, outside the timing: a repeated id collapses in
    // the set, so "distinct" falls below "records".
    QSet<qint64> ids;
    for (const CDataFile::slinedata* record : qAsConst(df->doc.records)) {
        ids.insert(record->staticID);
    }
    state.counters["distinct"] = double(ids.size());
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_UniqueIds100k)->Unit(benchmark::kMillisecond);

// The display text of every field of every record, as a grid refill asks for it.
void BM_FieldToText100k(benchmark::State& state) {
    auto df = makeDatabase();
    df->doc.docProperties.insert("rew_author_name", "true");
    const int fields = df->doc.docHeader.size();
    for (auto _ : state) {
        qint64 length = 0;
        for (CDataFile::slinedata* record : qAsConst(df->doc.records)) {
            for (int n = 0; n < fields; ++n) {
                // Adding up the lengths gives each text a use, and DoNotOptimize keeps the sum
                // alive.
                length += df->fieldToText(record, n, true, false).size();
            }
        }
        benchmark::DoNotOptimize(length);
    }
    // One item is one field's text, so an iteration counts 100,000 * 5 = 500,000 items.
    state.SetItemsProcessed(state.iterations() * kRecords * fields);
}
BENCHMARK(BM_FieldToText100k)->Unit(benchmark::kMillisecond);

} // namespace bench_database_core
