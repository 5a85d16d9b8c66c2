// The main window over the benchmark databases of 1,000, 10,000 and 100,000
// records (BenchN.hx, written by hx_samplemaker): opening, an edit through
// the entry form, sorting by a header click and by the sort box, the quick search, a category click, the
// view switches, select all, deleting selected records and saving. Every
// step is timed through the real window, up to the grid painted again, and
// next to it, in the same run, the library work it rests on: the plain load
// of the same file, the proxy's sort of the same column, the filter over the
// same records, the record removal and the plain save. Counters give both
// times and their ratio. A step's time ends with its result painted once,
// as the window paints it (timedStep).
#include "bench/BenchCleanup.h"
#include "bench/BenchData.h"
#include "bench/SlowDisk.h"
#include "database/CDataFile.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "entry/FieldEditorFactory.h"
#include "images/CStorage.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "views/CCategoryList.h"
#include "views/CCustomHeaderView.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/DataFileGridDataProvider.h"
#include "views/DataGridModel.h"
#include "widgets/AweasomeDropDownComboBox.h"
#include "widgets/AweasomeTreeWidget.h"
#include "tests/common/HxMainThreadGaps.h"
#include "tests/common/PeakMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimerEvent>
#include <QTreeWidgetItem>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_window {

[[maybe_unused]] const bool kNoOpenAtStart = [] {
    CDedorazor::startTickOpens = false;
    return true;
}();

// Resets the peak resident size to the current one, after handing freed
// heap back, so that growth from here is real.
void resetPeakRss() {
    malloc_trim(0);
    if (!hxtest::resetPeak()) {
        std::fputs("the peak could not be reset: the peak growth printed is not this step's\n", stderr);
    }
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// What the calling thread used between construction and a call of
// `since()`: processor time, and how often it gave the processor up to wait
// (for the display server, a timer) or had it taken by another task.
class ThreadUse {
public:
    ThreadUse() { getrusage(RUSAGE_THREAD, &m_start); }
    struct Use {
        double cpuSeconds = 0;
        long waits = 0;
        long preempted = 0;
    };
    Use since() const {
        rusage now{};
        getrusage(RUSAGE_THREAD, &now);
        const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return {seconds(now.ru_utime) + seconds(now.ru_stime) - seconds(m_start.ru_utime) - seconds(m_start.ru_stime),
                now.ru_nvcsw - m_start.ru_nvcsw, now.ru_nivcsw - m_start.ru_nivcsw};
    }

private:
    rusage m_start{};
};

// The viewport of the view the content shows: the grid or the card list.
QWidget* shownViewport(CDedorazor& content) {
    return content.listWidget->gridView->isVisible() ? content.listWidget->gridView->viewport()
                                                     : content.listWidget->cardList->viewport();
}

// The seconds `step` takes up to its result painted: the step, then the
// queued work it left (deferred deletes, layout, the update it asked for),
// so the shown view is painted as the window paints it; a view that got no
// paint from the step or the queue is painted once here.
double timedStep(CDedorazor& content, const std::function<void()>& step) {
    PaintCounter grid(content.listWidget->gridView->viewport());
    PaintCounter cards(content.listWidget->cardList->viewport());
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::processEvents();
    QWidget* shown = shownViewport(content);
    if ((shown == content.listWidget->gridView->viewport() ? grid.paints : cards.paints) == 0) {
        shown->repaint();
    }
    return bench::secondsOf(timer);
}

// As timedStep, and the manual time of the benchmark's iteration.
double timedIteration(benchmark::State& state, CDedorazor& content, const std::function<void()>& step) {
    const double seconds = timedStep(content, step);
    state.SetIterationTime(seconds);
    return seconds;
}

// Milliseconds per iteration of `seconds` summed over the run.
double perIterationMs(const benchmark::State& state, double seconds) {
    return 1000 * seconds / double(state.iterations());
}

// A shown window content on a copy of the benchmark database.
struct Window {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<CDedorazor> content;
    int records = 0;
    double openSeconds = 0;
    long peakKb = 0; // resident size the open added at its peak

    bool open(int count, QString* error) {
        records = count;
        const QString source = bench::databasePath(count, error);
        if (source.isEmpty()) {
            return false;
        }
        path = dir.filePath(QFileInfo(source).fileName());
        QFile::remove(path);
        if (!QFile::copy(source, path)) {
            *error = QStringLiteral("cannot copy %1").arg(source);
            return false;
        }
        // The pictures beside it, so their thumbnails come from the cache.
        const QString images = QFileInfo(source).absolutePath() + QLatin1Char('/') + QFileInfo(source).completeBaseName();
        const QString copied = dir.filePath(QFileInfo(source).completeBaseName());
        QDir().mkpath(copied);
        for (const QString& name : QDir(images).entryList(QDir::Files)) {
            QFile::copy(images + QLatin1Char('/') + name, copied + QLatin1Char('/') + name);
        }
        content = std::make_unique<CDedorazor>(nullptr);
        content->setInfoFunction([](const QString&, const QString&) {});
        content->setDeleteAskFunction([](const QString&, const QString&, bool*) { return 0; });
        content->resize(1400, 860);
        content->show();
        if (!QTest::qWaitForWindowExposed(content.get())) {
            *error = QStringLiteral("the window is not shown");
            return false;
        }
        QCoreApplication::processEvents();
        content->datafile->setCFilePath(dir.path());
        content->datafile->setCFileName(QFileInfo(path).fileName());
        resetPeakRss();
        const qint64 before = hxtest::residentBytes();
        // The skip-dialog open is the road the manager's result takes:
        // load, restore the view state, select and show the first item.
        openSeconds = timedStep(*content, [this] { content->OnOpenDoc(true); });
        peakKb = long((hxtest::peakResidentBytes() - before) / 1024);
        if (content->datafile->doc.records.size() != count || !content->itemPreview->currentRecord) {
            *error = QStringLiteral("the database did not open to its first item");
            return false;
        }
        return true;
    }
};

// One open window at a time, kept for the benchmarks of the same size; the
// last one goes before the application object (its web views need it).
Window* sharedWindow(int records, benchmark::State& state) {
    static Window* window = nullptr;
    static const bool registered = [] {
        bench::cleanups().push_back([] {
            delete window;
            window = nullptr;
        });
        return true;
    }();
    Q_UNUSED(registered);
    if (window && window->records == records) {
        return window;
    }
    delete window;
    window = new Window;
    QString error;
    if (!window->open(records, &error)) {
        state.SkipWithError(qPrintable(error));
        delete window;
        window = nullptr;
        return nullptr;
    }
    // The open leaves the entry form to be made a second later: made now, so
    // that no timed step of these benchmarks builds it.
    window->content->ensureForm();
    return window;
}

// The plain load of the file into a database of its own, in seconds.
double plainLoad(const QString& path, CDataFile& db) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    QDataStream in(&file);
    QElapsedTimer timer;
    timer.start();
    const QFileInfo info(path);
    db.load(in, info.absolutePath() + QLatin1Char('/'), info.fileName(), nullptr);
    return bench::secondsOf(timer);
}

// The grid column showing the field `fieldId`; -1 when none does.
int columnOf(CDedorazor& content, const QString& fieldId) {
    const QVector<CDataFile::snames>& columns = content.datafile->localData.gridColumns;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).fieldId == fieldId) {
            return c;
        }
    }
    return -1;
}

// The library sort of the same column: the grid's own proxy chain over the
// window's database, outside any view.
double librarySort(CDataFile* db, int column, Qt::SortOrder order) {
    DataGridModel model(new DataFileGridDataProvider(db), true);
    SortFilterDataGridModel proxy(&model, false, nullptr);
    proxy.rowCount(QModelIndex());
    QElapsedTimer timer;
    timer.start();
    proxy.sort(column, order);
    return bench::secondsOf(timer);
}

const char* const kSortFields[] = {"title", "price", "date", "authors"};

void applyRecordArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("records")->Arg(1000)->Arg(10000)->Arg(100000);
}

void applySortArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"field", "records"})->ArgsProduct({{0, 1, 2, 3}, {1000, 10000, 100000}});
}

void quiet() {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nqt.*=false"));
}

// The shared window of the record count in the benchmark's argument
// `recordsArg`, with the log quiet; null after the benchmark was skipped.
Window* benchWindow(benchmark::State& state, int recordsArg) {
    quiet();
    return sharedWindow(int(state.range(recordsArg)), state);
}

// ---------------------------------------------------------------------------

// From the manager's result to the first grid row painted and the first
// item's preview set, with a fresh window each time. Also in the run: the
// open of the 1,000-record database, and the plain load of the same file
// into fresh memory.
void BM_WindowOpen(benchmark::State& state) {
    quiet();
    const int records = int(state.range(0));
    double open = 0;
    double openSmall = 0;
    double load = 0;
    long peakKb = 0;
    long loadedKb = 0;
    qint64 fileBytes = 0;
    for (auto _ : state) {
        QString error;
        {
            Window small;
            if (!small.open(1000, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            openSmall += small.openSeconds;
        }
        {
            Window window;
            if (!window.open(records, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            open += window.openSeconds;
            peakKb = std::max(peakKb, window.peakKb);
            fileBytes = QFileInfo(window.path).size();
            state.SetIterationTime(window.openSeconds);
        }
        {
            // Into heap handed back first, as the window's open reads into
            // fresh memory (BM_OpenReadFreshHeap).
            malloc_trim(0);
            CDataFile db(nullptr, nullptr, false);
            const double before = double(hxtest::heapInUseBytes());
            load += plainLoad(bench::databasePath(records, &error), db);
            loadedKb = std::max(loadedKb, long((double(hxtest::heapInUseBytes()) - before) / 1024));
        }
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = 1000 * open / n;
    state.counters["load_ms"] = 1000 * load / n;
    state.counters["open_1000_ms"] = 1000 * openSmall / n;
    state.counters["more_than_1000_ms"] = 1000 * (open - openSmall) / n;
    // Target: at most 1.5 (the open beyond the 1,000-record open, per load).
    state.counters["more_per_load"] = load > 0 ? (open - openSmall) / load : 0;
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_MB"] = peakKb / 1024.0;
    state.counters["loaded_MB"] = loadedKb / 1024.0;
    // Target: at most 1 (peak within twice the file plus the loaded records).
    state.counters["peak_per_budget"] =
        fileBytes > 0 ? (peakKb * 1024.0) / (2.0 * fileBytes + loadedKb * 1024.0) : 0;
}
BENCHMARK(BM_WindowOpen)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// An edit committed through the entry form, from the form's OK until the
// grid is painted again, with the grid sorted by a header click on Price and
// a sub-sort by Country: a title (a column the grid is not sorted by), a
// category, and the price itself (the row moves to the other end). The
// baseline is the same edit at 1,000 records in the same run (those run
// first). `grid_resets` counts the grid's rebuilds an edit made;
// `click_after_edit_ms` is the first header click after each edit (Price
// descending), up to the grid painted.
void windowEdit(benchmark::State& state, bool treeShown) {
    static std::map<int, double> smallMs; // the 1,000-record figure of each edit and layout
    Window* window = benchWindow(state, 1);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    if (treeShown) {
        // A layout that shows the tree ("Vertical Split").
        content.layoutActions.at(0)->trigger();
        QCoreApplication::processEvents();
    }
    CDataFile* db = content.datafile;
    const int kind = int(state.range(0));
    const char* const fields[] = {"title", "categ", "price"};
    const int field = db->indexByFieldID(QString::fromLatin1(fields[kind]));
    const int priceColumn = columnOf(content, QStringLiteral("price"));
    CDataGridView* grid = content.listWidget->gridView;
    CCustomHeaderView* header = grid->header;
    if (field < 0 || priceColumn < 0) {
        state.SkipWithError("the benchmark database lacks the edited fields");
        return;
    }
    db->doc.docProperties[QStringLiteral("subSortingId")] = QStringLiteral("country");
    db->doc.docProperties[QStringLiteral("subSortingIdAZ")] = QStringLiteral("true");
    if (header->sortIndicatorSection() != priceColumn || header->sortIndicatorOrder() != Qt::AscendingOrder) {
        const QPoint at(header->sectionViewportPosition(priceColumn) + header->sectionSize(priceColumn) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (header->sortIndicatorOrder() != Qt::AscendingOrder) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        QCoreApplication::processEvents();
    }
    int round = 0;
    QElapsedTimer fromOk;
    ThreadUse fromOkUse;
    content.setFormRunner([&](CEntryDlgWin* form) {
        CEntryDlg* dlg = form->m_pEntryDlg;
        for (const CEntryDlg::sFieldEditor& editor : dlg->m_fieldEditors) {
            if (editor.fieldIndex != field || !editor.editor) {
                continue;
            }
            FieldValue value = editor.editor->value();
            switch (kind) {
            case 0:
                value.text = QStringLiteral("Item edited %1").arg(round);
                break;
            case 1:
                value.text = round % 2 ? QStringLiteral("Rare") : QStringLiteral("Mint");
                break;
            default:
                value.text = round % 2 ? QStringLiteral("0.01") : QStringLiteral("99999");
            }
            editor.editor->setValue(value);
        }
        fromOk.start();
        fromOkUse = ThreadUse();
        dlg->OnOk(true);
        return 0;
    });
    auto* proxy = qobject_cast<QAbstractItemModel*>(grid->model());
    int resets = 0;
    const QMetaObject::Connection counting =
        QObject::connect(proxy, &QAbstractItemModel::modelReset, proxy, [&resets] { ++resets; });
    double edited = 0;
    double editedCpu = 0;
    double clickedAfter = 0;
    for (auto _ : state) {
        ++round;
        grid->setCurrentCell(qMin(3, grid->rowCount() - 1), 0);
        emit grid->itemClicked(grid->item(grid->currentRow(), 0));
        QCoreApplication::processEvents();
        PaintCounter paints(grid->viewport());
        content.OnEditItem();
        QCoreApplication::processEvents();
        if (paints.paints == 0) {
            grid->viewport()->repaint();
        }
        const double seconds = bench::secondsOf(fromOk);
        editedCpu += fromOkUse.since().cpuSeconds;
        state.SetIterationTime(seconds);
        edited += seconds;
        // The first header click after the edit (Price descending), and the
        // click back.
        const QPoint at(header->sectionViewportPosition(priceColumn) + header->sectionSize(priceColumn) / 2,
                        header->height() / 2);
        for (int click = 0; click < 2; ++click) {
            const double clickSeconds = timedStep(content, [header, at] {
                QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            });
            clickedAfter += click == 0 ? clickSeconds : 0;
        }
    }
    QObject::disconnect(counting);
    content.setFormRunner({});
    if (treeShown) {
        content.layoutActions.at(3)->trigger();
        QCoreApplication::processEvents();
    }
    const double ms = perIterationMs(state, edited);
    const int key = kind + (treeShown ? 10 : 0);
    if (window->records == 1000) {
        smallMs[key] = ms;
    }
    state.counters["edit_ms"] = ms;
    // The window thread's processor time from OK until painted.
    state.counters["edit_cpu_ms"] = perIterationMs(state, editedCpu);
    state.counters["grid_resets"] = double(resets) / double(state.iterations());
    state.counters["click_after_edit_ms"] = perIterationMs(state, clickedAfter);
    if (smallMs.count(key)) {
        state.counters["edit_1000_ms"] = smallMs[key];
        // Target: at most 1.2 at 100,000 records.
        state.counters["ratio_to_1000"] = smallMs[key] > 0 ? ms / smallMs[key] : 0;
    }
}

void BM_WindowEdit(benchmark::State& state) {
    windowEdit(state, false);
}
BENCHMARK(BM_WindowEdit)
    ->ArgNames({"edit", "records"})
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The same in the "Vertical Split" layout, which shows the category tree.
void BM_WindowEditTreeShown(benchmark::State& state) {
    windowEdit(state, true);
}
BENCHMARK(BM_WindowEditTreeShown)
    ->ArgNames({"edit", "records"})
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A header click on a column, against the proxy's sort of it. With
// `picturesShown` the Icon column is moved to second place for the run, so
// that the rows coming into view paint their pictures (at the window's width
// it lies past the right edge of the grid).
void headerSort(benchmark::State& state, bool picturesShown) {
    Window* window = benchWindow(state, 1);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    const int column = columnOf(content, QString::fromLatin1(kSortFields[state.range(0)]));
    CCustomHeaderView* header = content.listWidget->gridView->header;
    const int icon = columnOf(content, QStringLiteral("icon"));
    const int iconPlace = icon >= 0 ? header->visualIndex(icon) : -1;
    if (picturesShown && iconPlace >= 0) {
        header->moveSection(iconPlace, 1);
        QCoreApplication::processEvents();
    }
    double clicked = 0;
    double library = 0;
    int paints = 0;
    ThreadUse::Use used;
    for (auto _ : state) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        PaintCounter grid(content.listWidget->gridView->viewport());
        const ThreadUse use;
        clicked += timedIteration(state, content, [header, at] {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        });
        const ThreadUse::Use click = use.since();
        used.cpuSeconds += click.cpuSeconds;
        used.waits += click.waits;
        used.preempted += click.preempted;
        paints += grid.paints;
        library += librarySort(content.datafile, column, header->sortIndicatorOrder());
    }
    state.counters["click_ms"] = perIterationMs(state, clicked);
    // The window thread's processor time of a click (target: the sort + 16
    // ms), and its waits and preemptions: on a busy machine the wall time
    // holds the time the thread waited for a processor.
    state.counters["click_cpu_ms"] = perIterationMs(state, used.cpuSeconds);
    state.counters["click_waits"] = double(used.waits) / double(state.iterations());
    state.counters["click_preempted"] = double(used.preempted) / double(state.iterations());
    // Target: 1, the sorted rows painted once.
    state.counters["grid_paints"] = double(paints) / double(state.iterations());
    state.counters["grid_sort_ms"] = perIterationMs(state, library);
    // Target: at most 1.5.
    state.counters["ratio_to_grid_sort"] = library > 0 ? clicked / library : 0;
    // The records whose pictures their cells keep, composed and scaled.
    state.counters["cell_pictures"] = content.m_pStorage ? content.m_pStorage->cashThumbImages.cellPictureCount() : 0;
    if (picturesShown && iconPlace >= 0) {
        header->moveSection(1, iconPlace);
        QCoreApplication::processEvents();
    }
}

void BM_WindowHeaderSort(benchmark::State& state) {
    headerSort(state, false);
}
BENCHMARK(BM_WindowHeaderSort)->Apply(applySortArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// The same with the Icon column in sight.
void BM_WindowHeaderSortPicturesShown(benchmark::State& state) {
    headerSort(state, true);
}
BENCHMARK(BM_WindowHeaderSortPicturesShown)
    ->Apply(applySortArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// Choosing a column in the ribbon's sort box, against the proxy's sort.
void BM_WindowSortBox(benchmark::State& state) {
    Window* window = benchWindow(state, 1);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    const int column = columnOf(content, QString::fromLatin1(kSortFields[state.range(0)]));
    AweasomeDropDownComboBox* box = content.pTab->m_pSortingBox;
    double chosen = 0;
    double library = 0;
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        const int wanted = descending ? -(column + 1) : column + 1;
        int entry = -1;
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemData(i).toInt() == wanted) {
                entry = i;
            }
        }
        chosen += timedIteration(state, content, [box, entry] { box->setCurrentIndex(entry); });
        library += librarySort(content.datafile, column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    state.counters["box_ms"] = perIterationMs(state, chosen);
    state.counters["grid_sort_ms"] = perIterationMs(state, library);
    state.counters["ratio_to_grid_sort"] = library > 0 ? chosen / library : 0;
}
BENCHMARK(BM_WindowSortBox)->Apply(applySortArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// The search condition of a quick search for `text` over the title field,
// set as the quick search command sets it.
void setTitleSearch(CDedorazor& content, const QString& text) {
    CDataFile* db = content.datafile;
    CDataFile::sFormulaElement condition = content.quickSearch;
    condition.fieldIndex = db->indexByFieldID(QStringLiteral("title"));
    condition.fieldIds.clear();
    condition.op = CDataFile::foContains;
    condition.value = text;
    condition.valueNoModified = text;
    db->doc.docProperties[QStringLiteral("searchedString")] = text;
    db->localData.searchFilter.elements = {condition};
    db->localData.filterId = 1;
}

// A quick-search text typed and its delayed search run: the search
// condition on the title field, then the grid refreshed as the delayed
// search refreshes it. Against the filter over the same records, and one
// repaint of the grid alone; the refresh before the paint is printed apart.
void BM_WindowQuickSearch(benchmark::State& state) {
    Window* window = benchWindow(state, 0);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    CDataFile* db = content.datafile;
    double searched = 0;
    double filtered = 0;
    double repainted = 0;
    double refreshed = 0; // the refresh alone, before the grid paints
    int shown = 0;
    int k = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("item %1").arg(++k % 9 + 1);
        searched += timedIteration(state, content, [&content, &refreshed, text] {
            QElapsedTimer refresh;
            refresh.start();
            setTitleSearch(content, text);
            content.UpdateList(true, false, QString());
            refreshed += bench::secondsOf(refresh);
        });
        shown = content.listWidget->gridView->rowCount();

        QElapsedTimer timer;
        timer.start();
        int passed = 0;
        for (CDataFile::slinedata* record : qAsConst(db->doc.records)) {
            passed += db->checkFilter(record);
        }
        filtered += bench::secondsOf(timer);
        benchmark::DoNotOptimize(passed);
        timer.start();
        content.listWidget->gridView->viewport()->repaint();
        repainted += bench::secondsOf(timer);
    }
    // Back to every record for the benchmarks that follow.
    db->localData.filterId = 0;
    db->doc.docProperties[QStringLiteral("searchedString")] = QString();
    content.UpdateList(true, false, QString());
    state.counters["search_ms"] = perIterationMs(state, searched);
    state.counters["filter_ms"] = perIterationMs(state, filtered);
    state.counters["repaint_ms"] = perIterationMs(state, repainted);
    state.counters["refresh_ms"] = perIterationMs(state, refreshed);
    state.counters["refresh_per_filter"] = filtered > 0 ? refreshed / filtered : 0;
    state.counters["rows_shown"] = shown;
    // Target: at most 1.5 (the search less one repaint, per filter).
    state.counters["ratio_to_filter"] = filtered > 0 ? (searched - repainted) / filtered : 0;
}
BENCHMARK(BM_WindowQuickSearch)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// The filter the window's search conditions give over every record, in seconds.
double filterSeconds(CDataFile* db) {
    QElapsedTimer timer;
    timer.start();
    int passed = 0;
    for (CDataFile::slinedata* record : qAsConst(db->doc.records)) {
        passed += db->checkFilter(record);
    }
    benchmark::DoNotOptimize(passed);
    return bench::secondsOf(timer);
}

// The quick search as the user runs it: a text through the search command,
// then its delayed search at once (the timer's event), which refreshes the
// grid, the category tree and the preview, up to the grid painted; then the
// box cleared the same way. The iteration's time is the text's search;
// against the filter of the same conditions over the same records (the
// quick-search filter of this database). A keystroke reaches the painted
// grid after the command's own delay (500 ms, 1,000 ms while "Ignore
// diaeresis" is set) plus the search. `layout` is the content layout the
// window shows meanwhile (3 "Horizontal", the default, gives the category
// tree no width; 0 "Vertical Split" shows it), `filters` the target in
// filters.
void quickSearchCommand(benchmark::State& state, int layout, double filters) {
    Window* window = benchWindow(state, 0);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    content.layoutActions.at(layout)->trigger();
    QCoreApplication::processEvents();
    const auto delayedSearch = [&content](const QString& text) {
        content.slotOnSearch(text);
        QTimerEvent tick(content.searchTimerId);
        QCoreApplication::sendEvent(&content, &tick);
    };
    const double delayMs =
        content.datafile->doc.docProperties.value(QStringLiteral("Ignore diaeresis")).isEmpty() ? 500 : 1000;
    // One search and clear first, untimed: the first paint of a new window
    // compiles and loads what every later one reuses, which is no keystroke's cost.
    delayedSearch(QStringLiteral("item 0"));
    QCoreApplication::processEvents();
    delayedSearch(QString());
    QCoreApplication::processEvents();
    double searched = 0;
    double cleared = 0;
    double filtered = 0;
    ThreadUse::Use searchUse;
    ThreadUse::Use clearUse;
    const auto add = [](ThreadUse::Use& total, const ThreadUse::Use& step) {
        total.cpuSeconds += step.cpuSeconds;
        total.waits += step.waits;
        total.preempted += step.preempted;
    };
    int shown = 0;
    int k = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("item %1").arg(++k % 9 + 1);
        const ThreadUse searchStart;
        searched += timedIteration(state, content, [&delayedSearch, text] { delayedSearch(text); });
        add(searchUse, searchStart.since());
        shown = content.listWidget->gridView->rowCount();
        filtered += filterSeconds(content.datafile);
        const ThreadUse clearStart;
        cleared += timedStep(content, [&delayedSearch] { delayedSearch(QString()); });
        add(clearUse, clearStart.since());
    }
    // Back to the default layout for the benchmarks that follow.
    content.layoutActions.at(3)->trigger();
    QCoreApplication::processEvents();
    const double searchMs = perIterationMs(state, searched);
    const double clearedMs = perIterationMs(state, cleared);
    const double filterMs = perIterationMs(state, filtered);
    state.counters["search_ms"] = searchMs;
    state.counters["cleared_ms"] = clearedMs;
    // The window thread's processor time of the search and of the clear, and
    // how often it gave up the processor to wait or had it taken: on a busy
    // machine the wall time holds the time it waited for a processor.
    const double n = double(state.iterations());
    state.counters["search_cpu_ms"] = perIterationMs(state, searchUse.cpuSeconds);
    state.counters["search_waits"] = double(searchUse.waits) / n;
    state.counters["search_preempted"] = double(searchUse.preempted) / n;
    state.counters["cleared_cpu_ms"] = perIterationMs(state, clearUse.cpuSeconds);
    state.counters["cleared_waits"] = double(clearUse.waits) / n;
    state.counters["cleared_preempted"] = double(clearUse.preempted) / n;
    state.counters["filter_ms"] = filterMs;
    state.counters["rows_shown"] = shown;
    state.counters["delay_ms"] = delayMs;
    // Keystroke to the painted grid, and the target: the delay plus
    // `filters` filters.
    state.counters["keystroke_ms"] = delayMs + searchMs;
    state.counters["cleared_keystroke_ms"] = delayMs + clearedMs;
    state.counters["budget_ms"] = delayMs + filters * filterMs;
    // Targets: at most `filters` (the search, or the clear, per filter).
    state.counters["search_per_filter"] = filterMs > 0 ? searchMs / filterMs : 0;
    state.counters["cleared_per_filter"] = filterMs > 0 ? clearedMs / filterMs : 0;
}

// In the default layout; target 3 filters.
void BM_WindowQuickSearchCommand(benchmark::State& state) {
    quickSearchCommand(state, 3, 3);
}
BENCHMARK(BM_WindowQuickSearchCommand)
    ->Apply(applyRecordArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// With the category tree shown ("Vertical Split"); target 6 filters.
void BM_WindowQuickSearchCommandTreeShown(benchmark::State& state) {
    quickSearchCommand(state, 0, 6);
}
BENCHMARK(BM_WindowQuickSearchCommandTreeShown)
    ->Apply(applyRecordArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// A click on a value of the category tree, then on "All" again; the
// iteration's time is the value's click.
void BM_WindowCategoryClick(benchmark::State& state) {
    Window* window = benchWindow(state, 0);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    // A layout that shows the tree ("Vertical Split").
    content.layoutActions.at(0)->trigger();
    QCoreApplication::processEvents();
    QTreeWidget* tree = content.catList->tree;
    double clicked = 0;
    double valueClicked = 0;
    int shown = 0;
    for (auto _ : state) {
        for (const bool value : {true, false}) {
            QTreeWidgetItem* root = tree->topLevelItem(0);
            QTreeWidgetItem* item = value && root && root->childCount() > 0 ? root->child(0) : root;
            if (!item) {
                state.SkipWithError("the category tree is empty");
                return;
            }
            tree->scrollToItem(item);
            const QPoint at = tree->visualItemRect(item).center();
            const double seconds = timedStep(content, [tree, at] {
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            });
            clicked += seconds;
            if (value) {
                valueClicked += seconds;
                shown = content.listWidget->gridView->rowCount();
                state.SetIterationTime(seconds);
            }
        }
    }
    content.layoutActions.at(3)->trigger();
    QCoreApplication::processEvents();
    // Target: each under 150 ms.
    state.counters["value_ms"] = perIterationMs(state, valueClicked);
    state.counters["all_ms"] = perIterationMs(state, clicked - valueClicked);
    state.counters["click_ms"] = perIterationMs(state, clicked) / 2;
    state.counters["rows_in_value"] = shown;
}
BENCHMARK(BM_WindowCategoryClick)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// Switching to the cards (Thumbnails), a sort chosen in the sort box while
// they are shown, back to List, the first header click after it, and the
// Details panel. Target: the switches and the sorts each at most 1.5 x their
// cost at 1,000 records.
void BM_WindowViewSwitch(benchmark::State& state) {
    Window* window = benchWindow(state, 0);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    CCustomHeaderView* header = content.listWidget->gridView->header;
    const int column = columnOf(content, QStringLiteral("title"));
    AweasomeDropDownComboBox* box = content.pTab->m_pSortingBox;
    bool descending = false;
    double thumbs = 0;
    double cardSorted = 0;
    double list = 0;
    double sorted = 0;
    double details = 0;
    for (auto _ : state) {
        const double t = timedStep(content, [&content] { content.OnThumb(); });
        descending = !descending;
        const int wanted = descending ? -(column + 1) : column + 1;
        int entry = -1;
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemData(i).toInt() == wanted) {
                entry = i;
            }
        }
        const double c = timedStep(content, [box, entry] { box->setCurrentIndex(entry); });
        const double l = timedStep(content, [&content] { content.OnList(); });
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        const double s = timedStep(content, [header, at] {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        });
        const double d = timedStep(content, [&content] { content.OnDetails(); });
        thumbs += t;
        cardSorted += c;
        list += l;
        sorted += s;
        details += d;
        state.SetIterationTime(std::max({t, c, l, s, d}));
    }
    state.counters["thumbnails_ms"] = perIterationMs(state, thumbs);
    state.counters["sort_in_cards_ms"] = perIterationMs(state, cardSorted);
    state.counters["list_ms"] = perIterationMs(state, list);
    state.counters["sort_after_ms"] = perIterationMs(state, sorted);
    state.counters["details_ms"] = perIterationMs(state, details);
    // The 1,000-record run comes first; the larger ones print their ratio
    // to it.
    static double smallCost[4] = {0, 0, 0, 0};
    const double cost[4] = {thumbs, cardSorted, list, sorted};
    const char* const ratioNames[4] = {"thumbnails_per_1000", "sort_in_cards_per_1000", "list_per_1000",
                                       "sort_after_per_1000"};
    for (int i = 0; i < 4; ++i) {
        const double perIteration = cost[i] / double(state.iterations());
        if (window->records == 1000) {
            smallCost[i] = perIteration;
        } else if (smallCost[i] > 0) {
            state.counters[ratioNames[i]] = perIteration / smallCost[i];
        }
    }
}
BENCHMARK(BM_WindowViewSwitch)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// Select All, with the selection cleared between the runs.
void BM_WindowSelectAll(benchmark::State& state) {
    Window* window = benchWindow(state, 0);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    CDataGridView* grid = content.listWidget->gridView;
    double selected = 0;
    for (auto _ : state) {
        selected += timedIteration(state, content, [grid] { grid->selectAll(); });
        grid->clearSelection();
        content.selectFirsItem();
    }
    state.counters["select_all_ms"] = perIterationMs(state, selected);
    state.counters["rows"] = grid->rowCount();
}
BENCHMARK(BM_WindowSelectAll)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// Deleting a run of selected rows (10,000, or a tenth of a smaller
// database), against the record removal alone on a plain load of the file.
void BM_WindowDelete(benchmark::State& state) {
    quiet();
    const int records = int(state.range(0));
    const int doomed = std::min(10000, records / 10);
    double deleted = 0;
    double removal = 0;
    for (auto _ : state) {
        Window window;
        QString error;
        if (!window.open(records, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        CDedorazor& content = *window.content;
        CDataGridView* grid = content.listWidget->gridView;
        QAbstractItemModel* model = grid->model();
        const int first = records / 3;
        const QItemSelection rows(model->index(first, 0), model->index(first + doomed - 1, model->columnCount() - 1));
        grid->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const double seconds = timedStep(content, [&content] { content.OnDelItem(); });
        if (content.datafile->doc.records.size() != records - doomed) {
            state.SkipWithError("the selected records were not deleted");
            return;
        }
        deleted += seconds;
        state.SetIterationTime(seconds);

        CDataFile db(nullptr, nullptr, false);
        plainLoad(window.path, db);
        QList<int> keys;
        for (int i = first; i < first + doomed; ++i) {
            keys.append(db.doc.records.at(i)->key);
        }
        QElapsedTimer timer;
        timer.start();
        CDedorazor::removeRecordsByKey(&db, nullptr, keys);
        removal += bench::secondsOf(timer);
    }
    state.counters["delete_ms"] = perIterationMs(state, deleted);
    state.counters["removal_ms"] = perIterationMs(state, removal);
    state.counters["ratio_to_removal"] = removal > 0 ? deleted / removal : 0;
    state.counters["deleted"] = doomed;
}
BENCHMARK(BM_WindowDelete)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// CPU seconds used so far by this process (all its threads) and the
// processes it started that are still running (the web engine's helpers).
double processTreeCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const double tick = double(sysconf(_SC_CLK_TCK));
    const auto childrenOf = [](const QString& pid) {
        QList<QByteArray> found;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
            if (children.open(QIODevice::ReadOnly)) {
                found += children.readAll().simplified().split(' ');
            }
        }
        return found;
    };
    QList<QByteArray> pending = childrenOf(QStringLiteral("self"));
    while (!pending.isEmpty()) {
        const QString pid = QString::fromLatin1(pending.takeLast());
        if (pid.isEmpty()) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            // User and system ticks are fields 14 and 15; the name before
            // them, in parentheses, may hold blanks.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12) {
                seconds += (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
            }
        }
        pending += childrenOf(pid);
    }
    return seconds;
}

QByteArray readWhole(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct AfterStep {
    double cpuSeconds = 0; // CPU the process tree used after the step
    double busySeconds = 0; // from the step's end to the end of the last busy tenth of a second
};

// Runs the event loop for three seconds after a step (longer than the status
// line's messages live): the CPU the process tree used, and when it was last
// busy (a tenth of a second with more than 10 ms of CPU; the loop here
// takes about 3).
AfterStep afterStep() {
    constexpr double kSpan = 3;
    constexpr double kSlice = 0.1;
    constexpr double kBusyCpu = 0.01;
    QElapsedTimer wall;
    wall.start();
    const double start = processTreeCpuSeconds();
    double sliceCpu = start;
    double sliceStart = 0;
    AfterStep after;
    while (bench::secondsOf(wall) < kSpan) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
        const double now = bench::secondsOf(wall);
        if (now - sliceStart < kSlice) {
            continue;
        }
        const double cpu = processTreeCpuSeconds();
        if (cpu - sliceCpu > kBusyCpu) {
            after.busySeconds = now;
        }
        sliceCpu = cpu;
        sliceStart = now;
    }
    after.cpuSeconds = processTreeCpuSeconds() - start;
    return after;
}

// The window's save (temporary file, fsync, restore copies, rename) against
// the plain save of the same database (temporary file, fsync, rename); with
// `allSelected` every grid row is selected while the window saves. After
// each save the event loop runs on for three seconds: the CPU the process
// tree used then is printed against the CPU of the save itself, with the
// time it stayed busy. `longest_gap_ms` is the window's longest gap during
// a save; the same runs again on the slowed disk (its counters
// "slowed_…"). `same_bytes_as_one_save` is 1 when the window's file holds
// the bytes of the plain save, made at once.
void windowSave(benchmark::State& state, bool allSelected) {
    Window* window = benchWindow(state, 0);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    CDataFile* db = content.datafile;
    CDataGridView* grid = content.listWidget->gridView;
    if (allSelected) {
        grid->selectAll();
    }
    afterStep();
    double saved = 0;
    double plain = 0;
    double saveCpu = 0;
    qint64 longestGap = 0;
    bool sameBytes = true;
    AfterStep after;
    for (auto _ : state) {
        db->localData.modified = true;
        QElapsedTimer timer;
        const double cpuBefore = processTreeCpuSeconds();
        const hxtest::MainThreadGaps gaps;
        timer.start();
        content.OnSaveDoc();
        const double seconds = bench::secondsOf(timer);
        saveCpu += processTreeCpuSeconds() - cpuBefore;
        // A gap that lasts until the save returns shows at the next turn.
        QTest::qWait(20);
        longestGap = qMax(longestGap, gaps.longestMs());
        if (db->localData.modified) {
            state.SkipWithError("the save failed");
            return;
        }
        saved += seconds;
        state.SetIterationTime(seconds);
        const AfterStep idle = afterStep();
        after.cpuSeconds += idle.cpuSeconds;
        after.busySeconds += idle.busySeconds;

        const QString target = window->dir.filePath(QStringLiteral("plain.hx"));
        const QString temporary = target + QStringLiteral(".tmp");
        timer.start();
        QFile file(temporary);
        file.open(QIODevice::WriteOnly);
        QDataStream out(&file);
        db->save(out, window->dir.path() + QLatin1Char('/'), QStringLiteral("plain.hx"), false, true);
        file.flush();
        ::fsync(file.handle());
        file.close();
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData());
        plain += bench::secondsOf(timer);
        sameBytes = sameBytes && readWhole(db->getCFilePath() + QLatin1Char('/') + db->getCFileName()) ==
                                     readWhole(target);
    }
    state.counters["same_bytes_as_one_save"] = sameBytes ? 1 : 0;
    state.counters["save_ms"] = perIterationMs(state, saved);
    state.counters["plain_save_ms"] = perIterationMs(state, plain);
    // Target: at most 1.2.
    state.counters["ratio_to_plain_save"] = plain > 0 ? saved / plain : 0;
    state.counters["save_cpu_ms"] = perIterationMs(state, saveCpu);
    state.counters["cpu_after_save_ms"] = perIterationMs(state, after.cpuSeconds);
    state.counters["busy_after_save_ms"] = perIterationMs(state, after.busySeconds);
    // What is left after a save is the status line's rise and fade (eleven
    // paints) and the loop here (about 30 ms a second); the busy time ends
    // with the fade, about 1.5 s after the save.
    state.counters["after_to_save_cpu"] = saveCpu > 0 ? after.cpuSeconds / saveCpu : 0;
    // Target: at most 100 ms, on the slowed disk too.
    state.counters["longest_gap_ms"] = double(longestGap);
    if (!allSelected && !bench::onSlowedDisk()) {
        bench::runOnSlowedDisk(state, QStringLiteral("^BM_WindowSave/records:%1/").arg(window->records));
    }
    if (allSelected) {
        grid->clearSelection();
        content.selectFirsItem();
    }
}

void BM_WindowSave(benchmark::State& state) {
    windowSave(state, false);
}
BENCHMARK(BM_WindowSave)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WindowSaveAllSelected(benchmark::State& state) {
    windowSave(state, true);
}
BENCHMARK(BM_WindowSaveAllSelected)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace bench_window
