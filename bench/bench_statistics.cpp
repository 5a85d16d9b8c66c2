// The statistics pane over 100,000 records, from a cold cache: the "Default"
// figures with a pie and a bar chart of one Category field, a Summation and
// an Average; a Formula item; a Script that reads every record through
// DB.getItemNumber. The refresh is measured in the library and through the
// main window.
#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "mainwindow/CDedorazor.h"
#include "preview/CItemPreview.h"
#include "statistics/CStats.h"
#include "statistics/StatsFace.h"

#include <QGuiApplication>
#include <QSplitter>

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_statistics {

enum Column { Title, Price, Quantity, Stat, Kind };

void fillDatabase(CDataFile* df, int records, int values) {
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
}

std::unique_ptr<CDataFile> makeDatabase(int records, int values) {
    auto df = std::make_unique<CDataFile>(nullptr, nullptr, false);
    fillDatabase(df.get(), records, values);
    return df;
}

QList<itemStats> chartsAndSums();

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
        // The formula runs log a line each; the figures are about the work.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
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

QList<itemStats> chartsAndSums() {
    return {item(CStats::PieChart), item(CStats::BarChart), item(CStats::Summation), item(CStats::Average)};
}

// Arg: distinct values of the grouping Category field.
void BM_StatsDefaultAndCharts(benchmark::State& state) {
    Pane pane(int(state.range(0)), chartsAndSums());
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

// The same through the main window: its preview shows the statistics face
// and the Refresh command recomputes it from an empty cache. Needs the xcb
// platform (the window holds web views).
void BM_StatsWindowRefresh(benchmark::State& state) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("run with QT_QPA_PLATFORM=xcb under xvfb-run");
        return;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    CDedorazor content(nullptr);
    content.resize(1400, 800);
    content.show();
    fillDatabase(content.datafile, 100000, int(state.range(0)));
    // As after opening a database: the views replace the manager's page.
    content.setContentWidget(content.pMainSplitter);
    content.OnStat();
    auto* face = static_cast<StatsFace*>(content.itemPreview->statsFace());
    face->loadItemsDiagram();
    face->stats()->settings[0].items += chartsAndSums();
    for (auto _ : state) {
        content.itemPreview->slotStatsRefresh();
    }
    state.counters["records"] = double(content.datafile->doc.records.size());
    state.counters["items"] = double(face->stats()->results.size());
}
BENCHMARK(BM_StatsWindowRefresh)->ArgName("values")->Arg(50)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace bench_statistics
