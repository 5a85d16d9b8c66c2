// The Authors Manager over a large persons list: opening it (sorting the
// persons and filling the list) and moving to another row (rebuilding the
// country list and showing the person); the tags filter tree over a large
// database, against one pass that reads the same fields.
#include "database/CDataFile.h"
#include "dialogs/CPersonsDlg.h"
#include "dialogs/CPersonsDlgWin.h"
#include "dialogs/CTagsDlg.h"
#include "dialogs/CTagsDlgWin.h"
#include "dialogs/CountryNames.h"
#include "settings/CAppSettings.h"
#include "widgets/AweasomeListWidget.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_dialogs {

constexpr int kPersons = 20000;

// Persons with random names; every tenth has a country of its own, the
// others one of the built-in names.
void fillPersons(CDataFile& db) {
    QRandomGenerator random(7);
    const QStringList& countries = builtInCountries();
    db.doc.persons.clear();
    db.doc.persons.reserve(kPersons);
    for (int i = 0; i < kPersons; ++i) {
        CDataFile::sPersonInfo p;
        p.lastName = QStringLiteral("Name%1").arg(random.bounded(1000000));
        p.firstName = QStringLiteral("First%1").arg(i);
        p.country = i % 10 == 0 ? QStringLiteral("Land%1").arg(i % 500)
                                : countries.at(int(random.bounded(quint32(countries.size()))));
        p.born = (1900 + i % 100) << 16;
        db.doc.persons.append(p);
    }
}

void BM_AuthorsManagerOpen(benchmark::State& state) {
    CAppSettings settings(nullptr, nullptr);
    CDataFile db(nullptr, &settings, false);
    for (auto _ : state) {
        state.PauseTiming();
        fillPersons(db); // unsorted again each time
        state.ResumeTiming();
        CPersonsDlgWin frame(nullptr, nullptr, &settings, &db);
        benchmark::DoNotOptimize(frame.getContent());
    }
    state.counters["persons"] = kPersons;
}
BENCHMARK(BM_AuthorsManagerOpen)->Unit(benchmark::kMillisecond);

void BM_AuthorsManagerRowChange(benchmark::State& state) {
    CAppSettings settings(nullptr, nullptr);
    CDataFile db(nullptr, &settings, false);
    fillPersons(db);
    CPersonsDlgWin frame(nullptr, nullptr, &settings, &db);
    AweasomeListWidget* list = frame.getContent()->personsList;
    int row = 1;
    for (auto _ : state) {
        row = row % kPersons + 1;
        list->setCurrentRow(row);
    }
    state.counters["persons"] = kPersons;
}
BENCHMARK(BM_AuthorsManagerRowChange)->Unit(benchmark::kMillisecond);

} // namespace bench_dialogs

// ---- the tags filter tree ----

namespace bench_dialogs {

constexpr int kRecords = 100000;

// A Category of 1,000 values and a Tags field of 50, every record holding
// one category value and three tags.
std::unique_ptr<CDataFile> makeTaggedDatabase() {
    auto db = std::make_unique<CDataFile>(nullptr, nullptr, false);
    QStringList categories;
    for (int i = 0; i < 1000; ++i) {
        categories << QStringLiteral("Value %1").arg(i, 4, 10, QLatin1Char('0'));
    }
    QStringList tags;
    for (int i = 0; i < 50; ++i) {
        tags << QStringLiteral("Tag %1").arg(i);
    }
    const struct {
        int type;
        const char* id;
        QStringList values;
    } fields[] = {{CDataFile::etCategory, "kind", categories}, {CDataFile::etTags, "tags", tags}};
    for (const auto& f : fields) {
        CDataFile::sdtype def;
        def.type = f.type;
        def.fieldId = QString::fromLatin1(f.id);
        def.caption = def.fieldId;
        def.values = f.values;
        db->doc.docHeader.append(def);
    }
    db->construcDataLine(db->doc.defaultLine);
    QRandomGenerator random(11);
    db->doc.records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        auto* r = new CDataFile::slinedata;
        db->construcDataLine(r);
        r->setCategoryStringValue(0, categories.at(int(random.bounded(1000u))), QStringLiteral("kind"));
        r->setListIntValue(1, {int(random.bounded(50u)), int(random.bounded(50u)), int(random.bounded(50u))},
                           QStringLiteral("tags"));
        db->doc.records.append(r);
    }
    return db;
}

// One pass that reads both fields of every record, the cost any count needs.
qint64 readBothFields(const CDataFile& db) {
    qint64 sum = 0;
    for (CDataFile::slinedata* r : db.doc.records) {
        sum += db.fieldToText(r, 0, false, false).size();
        sum += r->getListIntValue(1, CDataFile::etTags, QStringLiteral("tags")).size();
    }
    return sum;
}

void BM_TagsTree(benchmark::State& state) {
    static const std::unique_ptr<CDataFile> db = makeTaggedDatabase();
    CAppSettings settings(nullptr, nullptr);
    CTagsDlgWin frame(db.get(), &settings, nullptr);
    qint64 treeNs = 0;
    qint64 passNs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        frame.getContent()->updateList();
        treeNs += clock.nsecsElapsed();
        clock.restart();
        benchmark::DoNotOptimize(readBothFields(*db));
        passNs += clock.nsecsElapsed();
    }
    state.counters["tree_ms"] = double(treeNs) / 1e6 / double(state.iterations());
    state.counters["pass_ms"] = double(passNs) / 1e6 / double(state.iterations());
    state.counters["ratio"] = passNs > 0 ? double(treeNs) / double(passNs) : 0;
}
BENCHMARK(BM_TagsTree)->Unit(benchmark::kMillisecond);

} // namespace bench_dialogs
