// The Authors Manager over a large persons list: opening it (sorting the
// persons and filling the list) and moving to another row (rebuilding the
// country list and showing the person).
#include "database/CDataFile.h"
#include "dialogs/CPersonsDlg.h"
#include "dialogs/CPersonsDlgWin.h"
#include "dialogs/CountryNames.h"
#include "settings/CAppSettings.h"
#include "widgets/AweasomeListWidget.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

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

} // namespace
