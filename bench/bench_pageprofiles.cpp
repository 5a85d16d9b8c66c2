// What a web page of the program costs in memory with a profile of its own
// (its own credentials at the connection gate need one) against pages that
// share the engine's default profile: the resident size of this process and
// of the engine's processes it started, after N pages have loaded a small
// page, per page. The engine keeps pages of different profiles in different
// renderer processes, so the figure counts those too.
#include "bench/BenchCleanup.h"
#include "preview/CWebPage.h"

#include <QDir>
#include <QHash>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_pageprofiles {

// The resident bytes of the process with the given id; 0 when gone.
qint64 residentOf(const QString& pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

// The parent's id of the process with the given id.
QString parentOf(const QString& pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which ends at the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return QString::fromLatin1(fields.value(1));
}

// What this process and every process below it hold, and how many there are.
qint64 treeResident(int* processes) {
    const QString self = QString::number(QCoreApplication::applicationPid());
    QHash<QString, QString> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        entry.toInt(&number);
        if (number) {
            parents.insert(entry, parentOf(entry));
        }
    }
    qint64 total = 0;
    int count = 0;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        for (QString up = it.key(); !up.isEmpty() && up != QLatin1String("0") && up != QLatin1String("1");
             up = parents.value(up)) {
            if (up == self) {
                total += residentOf(it.key());
                ++count;
                break;
            }
        }
    }
    *processes = count;
    return total;
}

// Waits until the engine's processes above the given count have ended, for
// at most 20 s, so that one step's leftovers are not counted in the next.
void settle(int processesBefore) {
    QElapsedTimer clock;
    clock.start();
    int processes = 0;
    do {
        QTest::qWait(200);
        treeResident(&processes);
    } while (processes > processesBefore && clock.elapsed() < 20000);
    QTest::qWait(500);
}

struct Shown {
    std::unique_ptr<QWebEngineView> view = std::make_unique<QWebEngineView>();
};

// Bytes added per page by `count` shown pages, each made by `make`.
double perPage(int count, const std::function<QWebEnginePage*(QObject*)>& make) {
    int processesBefore = 0;
    const qint64 before = treeResident(&processesBefore);
    std::vector<Shown> shown(count);
    for (int i = 0; i < count; ++i) {
        QWebEnginePage* page = make(shown[i].view.get());
        shown[i].view->setPage(page);
        shown[i].view->resize(400, 300);
        shown[i].view->show();
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        page->setHtml(QStringLiteral("<html><body><p>Page %1</p></body></html>").arg(i));
        loaded.wait(20000);
    }
    QTest::qWait(1000);
    int processes = 0;
    const qint64 after = treeResident(&processes);
    shown.clear();
    settle(processesBefore);
    return double(after - before) / count;
}

void BM_PageProfiles(benchmark::State& state) {
    // The engine's own start (its processes, its first page) is not a page's
    // cost: one page stays shown throughout.
    static QWebEngineView* warm = [] {
        auto* view = new QWebEngineView;
        view->show();
        QSignalSpy loaded(view->page(), &QWebEnginePage::loadFinished);
        view->setHtml(QStringLiteral("<p>warm</p>"));
        loaded.wait(20000);
        bench::cleanups().push_back([view] { delete view; });
        return view;
    }();
    Q_UNUSED(warm)
    const int count = int(state.range(0));
    double own = 0;
    double shared = 0;
    for (auto _ : state) {
        // The first step pays for what the engine keeps from then on (a
        // spare renderer): it is run once and not counted.
        perPage(count, [](QObject* parent) { return new QWebEnginePage(parent); });
        own = perPage(count, [](QObject* parent) { return new CWebPage(parent); });
        shared = perPage(count, [](QObject* parent) { return new QWebEnginePage(parent); });
    }
    state.counters["own_profile_MB_per_page"] = own / (1024.0 * 1024.0);
    state.counters["shared_profile_MB_per_page"] = shared / (1024.0 * 1024.0);
    state.counters["ratio_to_shared"] = shared > 0 ? own / shared : 0;
}
BENCHMARK(BM_PageProfiles)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace bench_pageprofiles
