// A parser step run through the script host (sandbox, time limit, step
// look-up) against the same script given straight to a QJSEngine that sees
// the same host. Each iteration times a batch of both, interleaved, so the
// ratio compares runs made under the same machine load.
#include "online/Script.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <benchmark/benchmark.h>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_online {

const QString kStep = QStringLiteral(
    "var q = encodeURIComponent(PTools.searchName + ' ' + PTools.searchCode);"
    "PTools.setRequest('https://catalogue.example/search?q=' + q + '&lang=' + PTools.langCode)");

void BM_OnlineStepCall(benchmark::State& state) {
    // The per-step debug line goes to the program's log; here it would go
    // to the terminal and measure the terminal instead.
    QLoggingCategory::setFilterRules(QStringLiteral("hx.online.debug=false"));
    Script host;
    scriptStruct set;
    set.fileName = QStringLiteral("parser.prh");
    set.parsers = {{QStringLiteral("Init"), {QString()}}, {QStringLiteral("Site"), {kStep}}};
    host.setScript(set);
    QJSEngine bare;
    bare.globalObject().setProperty(QStringLiteral("PTools"), bare.newQObject(&host));
    constexpr int kBatch = 200;
    double hostSeconds = 0;
    double bareSeconds = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        for (int i = 0; i < kBatch; ++i) {
            host.callScript(1, 0);
        }
        hostSeconds += timer.nsecsElapsed() / 1e9;
        timer.start();
        for (int i = 0; i < kBatch; ++i) {
            benchmark::DoNotOptimize(bare.evaluate(kStep));
        }
        bareSeconds += timer.nsecsElapsed() / 1e9;
    }
    const double calls = double(state.iterations()) * kBatch;
    state.counters["host_us_per_step"] = hostSeconds / calls * 1e6;
    state.counters["bare_us_per_step"] = bareSeconds / calls * 1e6;
    state.counters["ratio_to_bare"] = hostSeconds / bareSeconds;
    QLoggingCategory::setFilterRules(QString());
}


BENCHMARK(BM_OnlineStepCall)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace bench_online
