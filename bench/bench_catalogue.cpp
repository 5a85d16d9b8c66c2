// The catalogue sync's link check (100,000 records against 100,000 ids) and
// the append of delivered items with the duplicate check (10,000 items onto
// 100,000 records).
#include "database/CDataFile.h"
#include "online/CDazIdArozoduvazDlg.h"
#include "online/OnlineSettings.h"
#include "online/Script.h"
#include "settings/CAppSettings.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QVariantMap>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_catalogue {

// Sample builds a database whose records link to even ids and opens a catalogue window over it.
// The link check passes a list of ids to the window's dialog and counts what reaches the sink; the
// append passes found items to the same dialog one at a time. In both, half of what is offered is
// already linked, so the known and the new paths are equally used.
constexpr int kRecords = 100000;

QString linkOf(int n) {
    return QStringLiteral("https://catalogue.example/en/coins/coin/") + QString::number(n);
}

struct Sample {
    explicit Sample(int mode) : df(std::make_unique<CDataFile>(nullptr, &settings, false)) {
        for (const char* id : {"title", "links"}) {
            CDataFile::sdtype f;
            f.type = CDataFile::etString;
            f.fieldId = id;
            f.caption = id;
            df->doc.docHeader.append(f);
        }
        df->doc.defaultLine = new CDataFile::slinedata;
        df->construcDataLine(df->doc.defaultLine);
        // The extra room is for the 10,000 items of the append, so the list needn't grow while it
        // is timed.
        df->doc.records.reserve(kRecords + 10000);
        for (int i = 0; i < kRecords; ++i) {
            auto* r = new CDataFile::slinedata;
            df->construcDataLine(r);
            // Record i links to id 2i: record 3 to id 6, and the last one to 199,998.
            r->setStringValue(1, linkOf(i * 2), CDataFile::etString, QStringLiteral("links"));
            df->doc.records.append(r);
        }
        frame = std::make_unique<CDazIdArozoduvazDlgWin>(df.get(), mode, nullptr);
        dlg = frame->content;
        OnlineSettings online;
        // The host here and the "coins" path below must agree with the addresses linkOf writes.
        online.catalogueSiteHost = QStringLiteral("catalogue.example");
        dlg->script->setOnlineSettings(online);
        dlg->script->setParserIndex(QVariantMap{{QStringLiteral("Coins"), QStringLiteral("coins")}});
        dlg->script->setFieldsColnect(QStringLiteral("Coins"));
        // Column 1 is "links", the second field added to the header.
        dlg->linksFieldIndex = 1;
        // The sink captures this, so a Sample must stay where it was made.
        dlg->checkedLinkSink = [this](const QStringList& ids) { fetched = ids.size(); };
    }
    // The window works on the database through a plain pointer, so it has to go first.
    ~Sample() { frame.reset(); } // the database frees its records
    // The settings come before the database because its constructor takes their address and
    // members are made in this order.
    CAppSettings settings{nullptr, nullptr};
    std::unique_ptr<CDataFile> df;
    std::unique_ptr<CDazIdArozoduvazDlgWin> frame;
    CDazIdArozoduvazDlg* dlg = nullptr;
    int fetched = 0;
};

// Import with "only new": half the ids are linked by records.
void BM_CatalogueLinkCheck(benchmark::State& state) {
    // Debug messages would otherwise be written inside the timed loop.
    QLoggingCategory::setFilterRules(QStringLiteral("hx.online.debug=false"));
    Sample s(0);
    QStringList ids;
    for (int i = 0; i < kRecords; ++i) {
        ids << QString::number(i);
    }
    for (auto _ : state) {
        s.dlg->checkLinks(ids);
    }
    // The ids run from 0 to 99,999 and the even ones are linked, so dropping those leaves 50,000.
    state.counters["ids_left"] = s.fetched;
    QLoggingCategory::setFilterRules(QString());
}

void BM_CatalogueAppend(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("hx.online.debug=false"));
    double seconds = 0;
    QElapsedTimer timer;
    // Each pass needs a new Sample, because items added by one pass would be duplicates in the
    // next. Item 4 is already linked by record 2, item 5 by none.
    for (auto _ : state) {
        Sample s(1); // set-up time stays out of items_per_s
        timer.start();
        for (int i = 0; i < 10000; ++i) {
            // Every other item is one a record already links to.
            s.dlg->foundValues = {{QStringLiteral("Title"), QStringLiteral("Coin")},
                                  {QStringLiteral("Links"), linkOf(i)}};
            s.dlg->getFields();
        }
        seconds += timer.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(s.dlg->addedCount());
    }
    // This rate uses the function's own timer, as the benchmark's time includes building the
    // Samples. Two passes taking 4 seconds in all give 5,000 items per second.
    state.counters["items_per_s"] = double(state.iterations()) * 10000 / seconds;
    QLoggingCategory::setFilterRules(QString());
}


BENCHMARK(BM_CatalogueLinkCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatalogueAppend)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace bench_catalogue
