// Item commands over large databases: deleting many records at once and a
// mass edit of many records, reported as records per second.
#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "mainwindow/CDedorazor.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <limits>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_items {

using C = CDataFile;

enum Field { Title, Price, Kind, Tags, Place, Date };

// Records with a string, a number, a category, tags, a location and a date.
std::unique_ptr<C> makeDatabase(int records) {
    auto db = std::make_unique<C>(nullptr, nullptr, false);
    db->setCFileName(QStringLiteral("bench.hx"));
    db->setCFilePath(QStringLiteral("/nonexistent"));
    const QVector<QPair<int, QString>> fields{{C::etString, "title"}, {C::etNumber, "price"},
                                              {C::etCategory, "kind"}, {C::etTags, "tags"},
                                              {C::etLocation, "place"}, {C::etDate, "date"}};
    for (const auto& field : fields) {
        C::sdtype def;
        def.type = field.first;
        def.fieldId = field.second;
        def.caption = field.second;
        def.inList = 1;
        if (field.first == C::etTags) {
            def.values = QStringList{"red", "green", "blue", "old", "new"};
        }
        db->doc.docHeader.append(def);
    }
    db->construcDataLine(db->doc.defaultLine);
    db->doc.records.reserve(records);
    QRandomGenerator random(7);
    for (int i = 0; i < records; ++i) {
        auto* r = new C::slinedata;
        db->construcDataLine(r);
        const quint32 n = random.generate();
        const QString title = QStringLiteral("Item %1").arg(n);
        r->setStringValue(Title, title, C::etString, "title");
        r->setStringValueNoModified(Title, title, C::etString, "title");
        r->setDoubleValue(Price, (n % 10000) * 0.5, "price");
        r->setCategoryStringValue(Kind, QStringLiteral("Kind %1").arg(n % 40), "kind");
        r->setListIntValue(Tags, {int(n % 5), int((n >> 8) % 5)}, "tags");
        r->setSdtLocation(Place, (n % 180) - 90.0, (n % 360) - 180.0, "place");
        r->setDateIntValue(Date, int((1900 + n % 120) << 16 | (n % 12 + 1) << 8 | (n % 28 + 1)), "date");
        db->doc.records.append(r);
    }
    db->OnChectDBToUStaticID();
    db->genLocalData();
    return db;
}

// Gives every record one thumbnail entry in the store's record table, as a
// database with pictures has after its thumbnails were built.
void fillThumbTable(CStorage* store, int records) {
    for (int i = 0; i < records; ++i) {
        store->loadThumbIcon(i, {}, 0, {{i + 1, QStringLiteral("p")}}, false, true, 0);
    }
}

// Args: records, records deleted (spread evenly), thumbnails (0 or 1).
void BM_DeleteRecords(benchmark::State& state) {
    const int records = int(state.range(0));
    const int deleted = int(state.range(1));
    const bool thumbs = state.range(2) != 0;
    const int step = records / deleted;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = makeDatabase(records);
        CStorage store(nullptr, CStorageSettings());
        if (thumbs) {
            fillThumbTable(&store, records);
        }
        QList<int> keys;
        keys.reserve(deleted);
        for (int i = 0; i < deleted; ++i) {
            keys.append(db->doc.records.at(i * step)->key);
        }
        state.ResumeTiming();
        const int removed = CDedorazor::removeRecordsByKey(db.get(), &store, keys);
        state.PauseTiming();
        if (removed != deleted || db->doc.records.size() != records - deleted) {
            state.SkipWithError("wrong number of records removed");
        }
        db.reset(); // freeing the rest is not part of the delete
        state.ResumeTiming();
    }
    state.counters["records_per_s"] =
        benchmark::Counter(double(deleted) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeleteRecords)
    ->ArgNames({"records", "deleted", "thumbs"})
    ->Args({100000, 10000, 0})
    ->Args({100000, 10000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The mass edit of `edited` records of 100,000: the pre-fill of the shared
// values and the write of the edited fields (price, kind, tags and the
// latitude; the other fields left alone, as the form removes them).
void BM_MassEdit(benchmark::State& state) {
    const int edited = int(state.range(0));
    auto db = makeDatabase(100000);
    QList<int> indexes;
    indexes.reserve(edited);
    for (int i = 0; i < edited; ++i) {
        indexes.append(i);
    }
    double price = 1.0;
    for (auto _ : state) {
        C::slinedata work;
        db->construcDataLine(&work);
        CDedorazor::massEditPrefill(db.get(), &work, indexes);
        work.setDoubleValue(Price, price, "price");
        work.setCategoryStringValue(Kind, QStringLiteral("Edited"), "kind");
        work.setListIntValue(Tags, {1, 3}, "tags");
        work.setSdtLocation(Place, 12.5, std::numeric_limits<double>::quiet_NaN(), "place");
        work.deleteField(Title);
        work.deleteField(Date);
        CDedorazor::massEditApply(db.get(), &work, indexes);
        db->freeDataLine(&work);
        price += 1.0;
    }
    if (db->doc.records.at(edited - 1)->getDoubleValue(Price, C::etNumber, "price") != price - 1.0) {
        state.SkipWithError("the edit did not reach the records");
    }
    state.counters["records_per_s"] =
        benchmark::Counter(double(edited) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MassEdit)->ArgNames({"edited"})->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace bench_items
