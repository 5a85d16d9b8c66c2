// The statistics pane over 100,000 records, from a cold cache: the "Default"
// figures with a pie and a bar chart of one Category field, a Summation and
// an Average; a Formula item; a Script that reads every record through
// DB.getItemNumber.
#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "statistics/CStats.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

enum Column { Title, Price, Quantity, Stat, Kind };

std::unique_ptr<CDataFile> makeDatabase(int records, int values) {
    auto df = std::make_unique<CDataFile>(nullptr, nullptr, false);
    const QVector<QPair<int, QString>> fields{{CDataFile::etString, "title"},
                                              {CDataFile::etNumber, "price"},
                                              {CDataFile::etInteger, "quantity"},
                                              {CDataFile::etFixedCategory, "stat"},
                                              {CDataFile::etCategory, "kind"}};
    for (const auto& field : fields) {
        CDataFile::sdtype def;
        def.type = field.first;
        def.fieldId = field.second;
        def.caption = field.second;
        df->doc.docHeader.append(def);
    }
    df->doc.docHeader[Stat].values = QStringList{"In collection", "On loan", "Wanted", "Sold"};
    df->doc.records.reserve(records);
    QRandomGenerator random(42);
    for (int i = 0; i < records; ++i) {
        auto* record = new CDataFile::slinedata;
        df->construcDataLine(record);
        const quint32 r = random.generate();
        record->setStringValue(Title, QStringLiteral("Item %1").arg(r), CDataFile::etString, "title");
        record->setDoubleValue(Price, (r % 100000) * 0.25, "price");
        record->setIntValue(Quantity, int(r % 5), CDataFile::etInteger, "quantity");
        record->setFixedCategoryStringValue(Stat, df->doc.docHeader[Stat].values.at(int(r % 4)), "stat");
        record->setCategoryStringValue(Kind, QStringLiteral("Value %1").arg(r % values), "kind");
        df->doc.records.append(record);
    }
    return df;
}

itemStats item(int kind, const QString& script = {}) {
    itemStats i;
    i.kind = kind;
    i.diagram = kind >= CStats::PieChart && kind <= CStats::BarChart ? 1 : 0;
    i.groupField = QStringLiteral("kind");
    i.valueField = QStringLiteral("price");
    i.quantityField = QStringLiteral("quantity");
    i.script = script;
    return i;
}

struct Pane {
    Pane(int values, QList<itemStats> extra) : db(makeDatabase(100000, values)), stats(db.get(), &settings) {
        stats.resize(1200, 300);
        stats.show();
        stats.loadItemsDiagram();
        stats.settings[0].items += extra;
    }
    CAppSettings settings;
    std::unique_ptr<CDataFile> db;
    CStats stats;
};

void run(benchmark::State& state, Pane& pane) {
    for (auto _ : state) {
        pane.stats.clearCache(true);
        pane.stats.updateStat();
    }
    state.counters["records"] = double(pane.db->doc.records.size());
    state.counters["items"] = double(pane.stats.results.size());
}

// Arg: distinct values of the grouping Category field.
void BM_StatsDefaultAndCharts(benchmark::State& state) {
    Pane pane(int(state.range(0)), {item(CStats::PieChart), item(CStats::BarChart), item(CStats::Summation),
                                    item(CStats::Average)});
    run(state, pane);
}
BENCHMARK(BM_StatsDefaultAndCharts)->ArgName("values")->Arg(50)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StatsFormula(benchmark::State& state) {
    Pane pane(50, {item(CStats::Formula, QStringLiteral("f_price * f_quantity"))});
    pane.stats.settings[0].items.erase(pane.stats.settings[0].items.begin(),
                                       pane.stats.settings[0].items.begin() + 8);
    run(state, pane);
}
BENCHMARK(BM_StatsFormula)->Unit(benchmark::kMillisecond);

void BM_StatsScriptReadsEveryRecord(benchmark::State& state) {
    Pane pane(50, {item(CStats::Script, QStringLiteral("var s = 0; for (var i = 0; i < db_total; i++) "
                                                       "s += DB.getItemNumber('price', i); DB.outRes(s);"))});
    pane.stats.settings[0].items.erase(pane.stats.settings[0].items.begin(),
                                       pane.stats.settings[0].items.begin() + 8);
    run(state, pane);
}
BENCHMARK(BM_StatsScriptReadsEveryRecord)->Unit(benchmark::kMillisecond);

} // namespace
