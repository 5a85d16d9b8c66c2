// Folding of accented and look-alike letters over 1,000,000 mixed-script
// texts, with QString::toLower over the same texts as the baseline.
#include "settings/TextFolding.h"

#include <QStringList>
#include <benchmark/benchmark.h>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_folding {

constexpr int kTexts = 1000000;

const QStringList& texts() {
    static const QStringList list = [] {
        const QStringList samples{
            QStringLiteral("Penny Black 1840, Great Britain"),       // ASCII: left unchanged
            QStringLiteral("Société Générale, Ærø, Straße Nr. 5"),  // Latin with accents
            QStringLiteral("Москва, Санкт-Петербург 1913"),          // Cyrillic
            QStringLiteral("Αθήνα — Ολυμπιακοί Αγώνες 2004"),        // Greek
            QStringLiteral("日本郵便 ⓐⓑⓒ ✓ $5 @home"),               // CJK and symbols
        };
        QStringList out;
        out.reserve(kTexts);
        for (int i = 0; i < kTexts; ++i) {
            out.append(samples.at(i % samples.size()) + QString::number(i));
        }
        return out;
    }();
    return list;
}

void BM_Fold1M(benchmark::State& state) {
    const QStringList& input = texts();
    for (auto _ : state) {
        qint64 length = 0;
        for (const QString& text : input) {
            QString copy = text;
            replaceModifiedCharacters(copy);
            length += copy.size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_Fold1M)->Unit(benchmark::kMillisecond);

void BM_ToLowerBaseline1M(benchmark::State& state) {
    const QStringList& input = texts();
    for (auto _ : state) {
        qint64 length = 0;
        for (const QString& text : input) {
            length += text.toLower().size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_ToLowerBaseline1M)->Unit(benchmark::kMillisecond);

} // namespace bench_folding
