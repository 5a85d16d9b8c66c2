// Filter rate over 100,000 records, against a case-sensitive contains over
// the same pre-folded texts; and the recomputation of one numeric Formula
// field over 100,000 records.
#include "database/CDataFile.h"

#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_filters {

// Sizes the database and also the item counts below, so the reported rates are per record.
constexpr int recordCount = 100000;

// The in-memory database that the benchmarks here share, with a plain list of the record names
// beside it in record order. The constructor does all the setup, including the search filter.
struct BenchDb {
    std::unique_ptr<CDataFile> df = std::make_unique<CDataFile>(nullptr, nullptr, false);
    QVector<QString> foldedNames;

    // Appends a field and returns its index. The constructor ignores the result and relies on the
    // order of its calls instead: name 0, price 1, qty 2, total 3, then s0 to s3 at 4, 6, 8, 10
    // with n0 to n3 between them, date 12 and cat 13.
    int addField(CDataFile::EntryTypes type, const QString& id, const QStringList& values = {}) {
        CDataFile::sdtype def;
        def.type = type;
        def.fieldId = id;
        def.values = values;
        df->doc.docHeader.append(def);
        return df->doc.docHeader.size() - 1;
    }

    // About twenty fields of the usual kinds.
    BenchDb() {
        df->setCFileName(QStringLiteral("bench.hx"));
        df->setCFilePath(QStringLiteral("/nonexistent"));
        addField(CDataFile::etString, QStringLiteral("name"));
        addField(CDataFile::etNumber, QStringLiteral("price"));
        addField(CDataFile::etInteger, QStringLiteral("qty"));
        // The formula refers to other fields by "f_" and their field id, so renaming price or qty
        // means changing this text too.
        addField(CDataFile::etFormula, QStringLiteral("total"), {QStringLiteral("f_price * f_qty")});
        for (int k = 0; k < 4; ++k) {
            addField(CDataFile::etString, QStringLiteral("s%1").arg(k));
            addField(CDataFile::etNumber, QStringLiteral("n%1").arg(k));
        }
        addField(CDataFile::etDate, QStringLiteral("date"));
        addField(CDataFile::etCategory, QStringLiteral("cat"));
        addField(CDataFile::etRating, QStringLiteral("stars"));
        addField(CDataFile::etText, QStringLiteral("notes"));
        addField(CDataFile::etTags, QStringLiteral("tags"), {"Red", "Blue"});
        addField(CDataFile::etImageList, QStringLiteral("pics"));
        df->construcDataLine(df->doc.defaultLine);
        const QStringList words = {"Penny Black", "Inverted Jenny", "Blue Mauritius", "Treskilling Yellow"};
        for (int i = 0; i < recordCount; ++i) {
            auto* r = new CDataFile::slinedata;
            df->construcDataLine(r);
            // Record 1 is "Inverted Jenny No. 1". The four names take turns, so a quarter of the
            // records, 25,000, hold "Jenny".
            const QString name = words.at(i % words.size()) + QStringLiteral(" No. ") + QString::number(i);
            r->setStringValue(0, name, CDataFile::etString, QStringLiteral("name"));
            r->setTextValueNoModified(0, name, CDataFile::etString, QStringLiteral("name"));
            // Price and quantity feed the formula: record 9 has 2.25 and 9 % 7 = 2, a product of
            // 4.5.
            r->setDoubleValue(1, i * 0.25, QStringLiteral("price"));
            r->setIntValue(2, i % 7, CDataFile::etInteger, QStringLiteral("qty"));
            for (int k = 0; k < 4; ++k) {
                // 4 + 2 * k steps over the Number field after each String: k = 3 gives index 10.
                r->setStringValue(4 + 2 * k, QStringLiteral("text %1").arg(i + k), CDataFile::etString,
                                  QStringLiteral("s%1").arg(k));
            }
            // Every third record, starting with record 0, is "Coins"; the others are "Stamps".
            r->setCategoryStringValue(13, i % 3 ? QStringLiteral("Stamps") : QStringLiteral("Coins"),
                                      QStringLiteral("cat"));
            df->doc.records.append(r);
            QString folded = name;
            foldedNames.append(folded);
        }
        // The quick search: one condition, compared without case.
        CDataFile::sFormulaElement e;
        e.op = CDataFile::foContains;
        // Index 0 is the name field, so the search looks at the names set above.
        e.fieldIndex = 0;
        e.value = QStringLiteral("jenny");
        e.valueNoModified = e.value;
        df->localData.searchFilter.elements = {e};
        df->localData.filterId = 1;
    }
};

// The static is built on the first call and reused afterwards. Each benchmark calls this before
// its loop, which keeps the building of 100,000 records out of the measured time.
BenchDb& db() {
    static BenchDb instance;
    return instance;
}

void BM_QuickSearchFilter(benchmark::State& state) {
    BenchDb& b = db();
    for (auto _ : state) {
        int shown = 0;
        for (CDataFile::slinedata* r : qAsConst(b.df->doc.records)) {
            // Adding up the results and passing the sum to DoNotOptimize keeps the calls from
            // being removed as unused.
            shown += b.df->checkFilter(r);
        }
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(BM_QuickSearchFilter)->Unit(benchmark::kMillisecond);

// Baseline of the fast-search target: case-sensitive contains over the same
// texts.
void BM_BaselineCaseSensitiveContains(benchmark::State& state) {
    BenchDb& b = db();
    const QString needle = QStringLiteral("jenny");
    for (auto _ : state) {
        int shown = 0;
        // Goes through plain strings, with no record or filter to look up, and counts the same
        // number of items as the filter benchmark, so their rates compare directly.
        for (const QString& name : qAsConst(b.foldedNames)) {
            shown += name.contains(needle);
        }
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(BM_BaselineCaseSensitiveContains)->Unit(benchmark::kMillisecond);

void BM_RecomputeFormulaField(benchmark::State& state) {
    BenchDb& b = db();
    for (auto _ : state) {
        for (int k = 0; k < recordCount; ++k) {
            // 3 is the index of "total" and k the record's own position. Both must follow the
            // order in which the constructor appended fields and records.
            b.df->calcFormula(b.df->doc.records.at(k), 3, k);
        }
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
// The iteration count is fixed at two full passes instead of being chosen by the library.
BENCHMARK(BM_RecomputeFormulaField)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace bench_filters
