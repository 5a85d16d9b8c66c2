// The main window over the benchmark databases of 1,000, 10,000 and 100,000
// records (BenchN.hx, written by hx_samplemaker): opening, sorting by a
// header click and by the sort box, the quick search, a category click, the
// view switches, select all, deleting selected records and saving. Every
// step is timed through the real window, up to the grid painted again, and
// next to it, in the same run, the library work it rests on: the plain load
// of the same file, the proxy's sort of the same column, the filter over the
// same records, the record removal and the plain save. Counters give both
// times and their ratio.
#include "bench/BenchCleanup.h"
#include "database/CDataFile.h"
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

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

[[maybe_unused]] const bool kNoOpenAtStart = [] {
    CDedorazor::startTickOpens = false;
    return true;
}();

double secondsSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

long statusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}

// Bytes the heap holds in use.
double heapInUseBytes() {
    return double(mallinfo2().uordblks) + double(mallinfo2().hblkhd);
}

// Resets the peak resident size to the current one (Linux 4.0 and later),
// after handing freed heap back, so that growth from here is real.
void resetPeakRss() {
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

// The benchmark database of `records` records in this build's bench/data
// folder, written on first use.
QString benchDatabase(int records, QString* error) {
    const QString bin = QCoreApplication::applicationDirPath();
    const QString folder = QDir::cleanPath(bin + QStringLiteral("/../bench/data"));
    const QString path = folder + QStringLiteral("/Bench%1.hx").arg(records);
    if (QFileInfo::exists(path)) {
        return path;
    }
    QProcess maker;
    maker.start(QDir::cleanPath(bin + QStringLiteral("/../tools/hx_samplemaker")),
                {QStringLiteral("bench"), folder, QString::number(records)});
    if (!maker.waitForFinished(600000) || maker.exitCode() != 0 || !QFileInfo::exists(path)) {
        *error = QStringLiteral("no %1: build the hx_samplemaker target").arg(path);
        return QString();
    }
    return path;
}

// Lets queued work (deferred deletes, layout) run, then paints the grid.
void paintGrid(CDedorazor& content) {
    QCoreApplication::processEvents();
    QWidget* shown = content.listWidget->gridView->isVisible() ? content.listWidget->gridView->viewport()
                                                               : content.listWidget->cardList->viewport();
    shown->repaint();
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
        const QString source = benchDatabase(count, error);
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
        const long before = statusKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        // The skip-dialog open is the road the manager's result takes:
        // load, restore the view state, select and show the first item.
        content->OnOpenDoc(true);
        paintGrid(*content);
        openSeconds = secondsSince(timer);
        peakKb = statusKb("VmHWM:") - before;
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
    }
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
    return secondsSince(timer);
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
    return secondsSince(timer);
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

// ---------------------------------------------------------------------------

// From the manager's result to the first grid row painted and the first
// item's preview set, with a fresh window each time. Also in the run: the
// open of the 1,000-record database, and the plain load of the same file.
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
            CDataFile db(nullptr, nullptr, false);
            const double before = heapInUseBytes();
            load += plainLoad(benchDatabase(records, &error), db);
            loadedKb = std::max(loadedKb, long((heapInUseBytes() - before) / 1024));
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

// A header click on a column, against the proxy's sort of it.
void BM_WindowHeaderSort(benchmark::State& state) {
    quiet();
    const QString field = QString::fromLatin1(kSortFields[state.range(0)]);
    Window* window = sharedWindow(int(state.range(1)), state);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    const int column = columnOf(content, field);
    CCustomHeaderView* header = content.listWidget->gridView->header;
    double clicked = 0;
    double library = 0;
    for (auto _ : state) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        paintGrid(content);
        const double seconds = secondsSince(timer);
        clicked += seconds;
        state.SetIterationTime(seconds);
        library += librarySort(content.datafile, column, header->sortIndicatorOrder());
    }
    state.counters["click_ms"] = 1000 * clicked / state.iterations();
    state.counters["grid_sort_ms"] = 1000 * library / state.iterations();
    // Target: at most 1.5.
    state.counters["ratio_to_grid_sort"] = library > 0 ? clicked / library : 0;
}
BENCHMARK(BM_WindowHeaderSort)->Apply(applySortArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// Choosing a column in the ribbon's sort box, against the proxy's sort.
void BM_WindowSortBox(benchmark::State& state) {
    quiet();
    const QString field = QString::fromLatin1(kSortFields[state.range(0)]);
    Window* window = sharedWindow(int(state.range(1)), state);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    const int column = columnOf(content, field);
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
        QElapsedTimer timer;
        timer.start();
        box->setCurrentIndex(entry);
        paintGrid(content);
        const double seconds = secondsSince(timer);
        chosen += seconds;
        state.SetIterationTime(seconds);
        library += librarySort(content.datafile, column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    state.counters["box_ms"] = 1000 * chosen / state.iterations();
    state.counters["grid_sort_ms"] = 1000 * library / state.iterations();
    state.counters["ratio_to_grid_sort"] = library > 0 ? chosen / library : 0;
}
BENCHMARK(BM_WindowSortBox)->Apply(applySortArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// A quick-search text typed and its delayed search run: the search
// condition on the title field, then the grid refreshed as the delayed
// search refreshes it. Against the filter over the same records, and one
// repaint of the grid alone.
void BM_WindowQuickSearch(benchmark::State& state) {
    quiet();
    Window* window = sharedWindow(int(state.range(0)), state);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    CDataFile* db = content.datafile;
    const int title = db->indexByFieldID(QStringLiteral("title"));
    double searched = 0;
    double filtered = 0;
    double repainted = 0;
    int shown = 0;
    int k = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("item %1").arg(++k % 9 + 1);
        QElapsedTimer timer;
        timer.start();
        CDataFile::sFormulaElement condition = content.quickSearch;
        condition.fieldIndex = title;
        condition.fieldIds.clear();
        condition.op = CDataFile::foContains;
        condition.value = text;
        condition.valueNoModified = text;
        db->doc.docProperties[QStringLiteral("searchedString")] = text;
        db->localData.searchFilter.elements = {condition};
        db->localData.filterId = 1;
        content.UpdateList(true, false, QString());
        paintGrid(content);
        const double seconds = secondsSince(timer);
        searched += seconds;
        state.SetIterationTime(seconds);
        shown = content.listWidget->gridView->rowCount();

        timer.start();
        int passed = 0;
        for (CDataFile::slinedata* record : qAsConst(db->doc.records)) {
            passed += db->checkFilter(record);
        }
        filtered += secondsSince(timer);
        benchmark::DoNotOptimize(passed);
        timer.start();
        content.listWidget->gridView->viewport()->repaint();
        repainted += secondsSince(timer);
    }
    // Back to every record for the benchmarks that follow.
    db->localData.filterId = 0;
    db->doc.docProperties[QStringLiteral("searchedString")] = QString();
    content.UpdateList(true, false, QString());
    const double n = double(state.iterations());
    state.counters["search_ms"] = 1000 * searched / n;
    state.counters["filter_ms"] = 1000 * filtered / n;
    state.counters["repaint_ms"] = 1000 * repainted / n;
    state.counters["rows_shown"] = shown;
    // Target: at most 1.5 (the search less one repaint, per filter).
    state.counters["ratio_to_filter"] = filtered > 0 ? (searched - repainted) / filtered : 0;
}
BENCHMARK(BM_WindowQuickSearch)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// A click on a value of the category tree, then on "All" again.
void BM_WindowCategoryClick(benchmark::State& state) {
    quiet();
    Window* window = sharedWindow(int(state.range(0)), state);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    QTreeWidget* tree = content.catList->tree;
    double clicked = 0;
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
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            paintGrid(content);
            const double seconds = secondsSince(timer);
            clicked += seconds;
            if (value) {
                shown = content.listWidget->gridView->rowCount();
                state.SetIterationTime(seconds);
            }
        }
    }
    state.counters["click_ms"] = 1000 * clicked / (2.0 * state.iterations());
    state.counters["rows_in_value"] = shown;
}
BENCHMARK(BM_WindowCategoryClick)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// Switching to Thumbnails, back to List, and the Details panel.
void BM_WindowViewSwitch(benchmark::State& state) {
    quiet();
    Window* window = sharedWindow(int(state.range(0)), state);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    double thumbs = 0;
    double list = 0;
    double details = 0;
    const auto timed = [&content](const std::function<void()>& step) {
        QElapsedTimer timer;
        timer.start();
        step();
        paintGrid(content);
        return secondsSince(timer);
    };
    for (auto _ : state) {
        const double t = timed([&content] { content.OnThumb(); });
        const double l = timed([&content] { content.OnList(); });
        const double d = timed([&content] { content.OnDetails(); });
        thumbs += t;
        list += l;
        details += d;
        state.SetIterationTime(std::max({t, l, d}));
    }
    const double n = double(state.iterations());
    state.counters["thumbnails_ms"] = 1000 * thumbs / n;
    state.counters["list_ms"] = 1000 * list / n;
    state.counters["details_ms"] = 1000 * details / n;
}
BENCHMARK(BM_WindowViewSwitch)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// Select All, with the selection cleared between the runs.
void BM_WindowSelectAll(benchmark::State& state) {
    quiet();
    Window* window = sharedWindow(int(state.range(0)), state);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    CDataGridView* grid = content.listWidget->gridView;
    double selected = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        grid->selectAll();
        paintGrid(content);
        const double seconds = secondsSince(timer);
        selected += seconds;
        state.SetIterationTime(seconds);
        grid->clearSelection();
        content.selectFirsItem();
    }
    state.counters["select_all_ms"] = 1000 * selected / state.iterations();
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
        QElapsedTimer timer;
        timer.start();
        content.OnDelItem();
        paintGrid(content);
        const double seconds = secondsSince(timer);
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
        timer.start();
        CDedorazor::removeRecordsByKey(&db, nullptr, keys);
        removal += secondsSince(timer);
    }
    state.counters["delete_ms"] = 1000 * deleted / state.iterations();
    state.counters["removal_ms"] = 1000 * removal / state.iterations();
    state.counters["ratio_to_removal"] = removal > 0 ? deleted / removal : 0;
    state.counters["deleted"] = doomed;
}
BENCHMARK(BM_WindowDelete)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The window's save (temporary file, fsync, restore copies, rename) against
// the plain save of the same database (temporary file, fsync, rename).
void BM_WindowSave(benchmark::State& state) {
    quiet();
    Window* window = sharedWindow(int(state.range(0)), state);
    if (!window) {
        return;
    }
    CDedorazor& content = *window->content;
    CDataFile* db = content.datafile;
    double saved = 0;
    double plain = 0;
    for (auto _ : state) {
        db->localData.modified = true;
        QElapsedTimer timer;
        timer.start();
        content.OnSaveDoc();
        const double seconds = secondsSince(timer);
        if (db->localData.modified) {
            state.SkipWithError("the save failed");
            return;
        }
        saved += seconds;
        state.SetIterationTime(seconds);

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
        plain += secondsSince(timer);
    }
    state.counters["save_ms"] = 1000 * saved / state.iterations();
    state.counters["plain_save_ms"] = 1000 * plain / state.iterations();
    // Target: at most 1.2.
    state.counters["ratio_to_plain_save"] = plain > 0 ? saved / plain : 0;
}
BENCHMARK(BM_WindowSave)->Apply(applyRecordArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
