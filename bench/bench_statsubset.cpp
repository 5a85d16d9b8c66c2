// The statistics of chosen items over 100,000 grid rows: the window's
// command that collects the record positions of the visible rows (and of
// the selected rows, all of them selected) and hands them to the statistics
// view, with a view that only takes the list, so the time is the command's
// own. Target: under 0.2 s. Next to it, in the same run, the plain walk of
// the grid model reading each row's record key (role 256 of column 0), and
// the ratio of the two.
#include "bench/BenchCleanup.h"
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "preview/CItemPreview.h"
#include "preview/PreviewFaces.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_statsubset {

[[maybe_unused]] const bool kNoOpenAtStart = [] {
    CDedorazor::startTickOpens = false;
    return true;
}();

constexpr int kRecords = 100000;

// Keeps the subset it is given and computes nothing.
class SubsetOnlyFace : public IStatsFace {
public:
    QWidget* widget() override { return &m_widget; }
    void clearCache(bool) override {}
    void updateStat() override {}
    void runStatsDialog(QWidget*, const QRect&) override {}
    void setRecordSubset(const QList<int>& rows) override { size = rows.size(); }
    int size = 0;

private:
    QWidget m_widget;
};

struct SubsetWindow {
    std::unique_ptr<CDedorazor> content = std::make_unique<CDedorazor>(nullptr);
    SubsetOnlyFace* face = nullptr;

    SubsetWindow() {
        CDataFile* db = content->datafile;
        for (const char* id : {"title", "country", "value"}) {
            CDataFile::sdtype def;
            def.type = qstrcmp(id, "value") == 0 ? CDataFile::etNumber : CDataFile::etString;
            def.fieldId = QString::fromLatin1(id);
            def.caption = def.fieldId;
            def.inList = 1;
            db->doc.docHeader.append(def);
        }
        db->construcDataLine(db->doc.defaultLine);
        db->doc.records.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            auto* r = new CDataFile::slinedata;
            db->construcDataLine(r);
            r->setStringValue(0, QStringLiteral("Item %1").arg(i), CDataFile::etString, QStringLiteral("title"));
            r->setStringValue(1, QStringLiteral("Land %1").arg(i % 50), CDataFile::etString, QStringLiteral("country"));
            r->setDoubleValue(2, i * 0.5, QStringLiteral("value"));
            db->doc.records.append(r);
        }
        db->setCFilePath(QStringLiteral("/nonexistent"));
        db->setCFileName(QStringLiteral("Subset.hx"));
        db->OnChectDBToUStaticID();
        db->genLocalData();
        auto owned = std::make_unique<SubsetOnlyFace>();
        face = owned.get();
        content->itemPreview->setStatsFace(std::move(owned));
        content->UpdateList(true, false, QString());
    }
    CDataGridView* grid() const { return content->listWidget->gridView; }
};

SubsetWindow& window() {
    static SubsetWindow* shared = [] {
        auto* made = new SubsetWindow;
        bench::cleanups().push_back([made] { delete made; });
        return made;
    }();
    return *shared;
}

double seconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

// The conventional walk: every row's key read from the model.
int keyWalk(QAbstractItemModel* model) {
    int sum = 0;
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        sum += model->index(row, 0).data(256).toInt() >= 0 ? 1 : 0;
    }
    return sum;
}

void BM_StatisticsSubset(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    SubsetWindow& w = window();
    const bool selected = state.range(0) != 0;
    if (selected) {
        w.grid()->selectAll();
    } else {
        w.grid()->clearSelection();
    }
    double command = 0;
    double walk = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        w.content->OnCalcSelectedItemsStat(!selected);
        command += seconds(timer);
        timer.restart();
        benchmark::DoNotOptimize(keyWalk(w.grid()->model()));
        walk += seconds(timer);
        ++runs;
    }
    if (w.face->size != kRecords) {
        state.SkipWithError("the subset does not hold every row");
        return;
    }
    state.counters["rows"] = kRecords;
    state.counters["command_s"] = command / runs;
    state.counters["key_walk_s"] = walk / runs;
    state.counters["ratio_to_key_walk"] = walk > 0 ? command / walk : 0;
    state.counters["target_s"] = 0.2;
}


BENCHMARK(BM_StatisticsSubset)->ArgNames({"selected"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace bench_statsubset
