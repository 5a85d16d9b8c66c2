// Applying an edited template to 100,000 records of 20 fields: one field
// changes from String to Number (a pass converting every record), a field is
// added, two fields are deleted. Each run prints its time in seconds and as a
// share of its target (0.3 s for the conversion, 0.1 s for adding and for
// deleting).
#include "database/CDataFile.h"
#include "structure/TemplateApply.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_templateapply {

constexpr int kRecords = 100000;
constexpr int kFields = 20;

std::unique_ptr<CDataFile> makeDatabase() {
    auto df = std::make_unique<CDataFile>(nullptr, nullptr, false);
    for (int f = 0; f < kFields; ++f) {
        CDataFile::sdtype def;
        def.type = f % 2 ? CDataFile::etInteger : CDataFile::etString;
        def.fieldId = QStringLiteral("f%1").arg(f);
        def.page = 1;
        df->doc.docHeader.append(def);
    }
    df->construcDataLine(df->doc.defaultLine);
    df->doc.records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        auto* record = new CDataFile::slinedata;
        df->construcDataLine(record);
        record->setStringValue(0, QString::number(i * 0.5), CDataFile::etString, QStringLiteral("f0"));
        df->doc.records.append(record);
    }
    return df;
}

// Times one apply of the working list that `edit` makes from the database's
// definitions, on a fresh database each run.
void runApply(benchmark::State& state, double target, const std::function<void(QVector<CDataFile::sdtype>&)>& edit) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto df = makeDatabase();
        QVector<CDataFile::sdtype> working = df->doc.docHeader;
        edit(working);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        TemplateApply::apply(df.get(), working, df->doc.forms);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        df.reset();
        state.ResumeTiming();
    }
    const double perRun = state.iterations() > 0 ? seconds / double(state.iterations()) : 0;
    state.counters["seconds"] = perRun;
    state.counters["of_target"] = perRun / target;
}

void BM_TemplateApply_ConvertStringToNumber(benchmark::State& state) {
    runApply(state, 0.3, [](QVector<CDataFile::sdtype>& w) { w[0].type = CDataFile::etNumber; });
}
BENCHMARK(BM_TemplateApply_ConvertStringToNumber)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TemplateApply_AddField(benchmark::State& state) {
    runApply(state, 0.1, [](QVector<CDataFile::sdtype>& w) {
        CDataFile::sdtype def;
        def.type = CDataFile::etString;
        def.fieldId = QStringLiteral("added");
        w.append(def);
    });
}
BENCHMARK(BM_TemplateApply_AddField)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TemplateApply_DeleteTwoFields(benchmark::State& state) {
    runApply(state, 0.1, [](QVector<CDataFile::sdtype>& w) {
        w.remove(12);
        w.remove(3);
    });
}
BENCHMARK(BM_TemplateApply_DeleteTwoFields)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace bench_templateapply
