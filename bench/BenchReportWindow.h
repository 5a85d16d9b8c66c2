#pragma once
// The shown main window over a copy of a benchmark database (BenchN.hx with
// its pictures), its dialogs answered, for the benchmarks of the commands
// that walk the whole collection; and the figures they print alike.

#include "bench/BenchData.h"
#include "mainwindow/CDedorazor.h"
#include "tests/common/HxMainThreadGaps.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/ProgressStop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace bench {

struct ReportBenchWindow {
    QTemporaryDir dir;
    std::unique_ptr<CDedorazor> content;

    // Opens a copy of the database of `records` records; false with *error
    // set when it cannot.
    bool open(int records, QString* error) {
        const QString source = databasePath(records, error);
        if (source.isEmpty()) {
            return false;
        }
        const QFileInfo info(source);
        const QString path = dir.filePath(info.fileName());
        const QString images = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
        QDir().mkpath(dir.filePath(info.completeBaseName()));
        QFile::copy(source, path);
        for (const QString& name : QDir(images).entryList(QDir::Files)) {
            QFile::copy(images + QLatin1Char('/') + name,
                        dir.filePath(info.completeBaseName()) + QLatin1Char('/') + name);
        }
        content = std::make_unique<CDedorazor>(nullptr);
        content->setInfoFunction([](const QString&, const QString&) {});
        content->setPageSettingsFunction([](QPrinter*) { return 0; });
        content->setPrintChoiceFunction([] { return 1; }); // every visible row
        content->setCsvOptionsFunction([](int, QString* codec, QString* delimiter) {
            *codec = QStringLiteral("UTF-8");
            *delimiter = QStringLiteral(",");
            return true;
        });
        content->resize(1400, 860);
        content->show();
        if (!QTest::qWaitForWindowExposed(content.get())) {
            *error = QStringLiteral("the window was not shown");
            return false;
        }
        content->datafile->setCFilePath(dir.path());
        content->datafile->setCFileName(info.fileName());
        content->OnOpenDoc(true);
        content->awaitThumbTasks();
        // The open leaves the entry form to be made a second later: made
        // now, so that no report times its build.
        content->ensureForm();
        QCoreApplication::processEvents();
        if (content->datafile->doc.records.size() != records) {
            *error = QStringLiteral("the database did not open");
            return false;
        }
        return true;
    }
    // The same, the benchmark skipped with the reason when it cannot.
    bool open(benchmark::State& state, int records) {
        QString error;
        if (!open(records, &error)) {
            state.SkipWithError(qPrintable(error));
            return false;
        }
        return true;
    }
};

// The window's longest gap so far, one that lasted until now included: the
// timer due during it fires at the next turn of the event loop, so a command
// that froze the window at its very end is caught when it has returned.
inline qint64 longestGapMs(const hxtest::MainThreadGaps& gaps) {
    QTest::qWait(20);
    return gaps.longestMs();
}

// The memory a run adds: the process's peak resident size during it less its
// size before it. No figure when the system refused to start the peak anew
// (the peak would then be an earlier run's).
class AddedMemory {
public:
    AddedMemory() : m_reset(hxtest::resetPeak()), m_before(hxtest::residentBytes()) {}
    // Megabytes added so far; -1 when there is no figure. The system counts
    // the peak a little behind the size, so it may read below the size
    // before: nothing was added then.
    double mb() const {
        const qint64 peak = hxtest::peakResidentBytes();
        return m_reset && m_before >= 0 && peak >= 0 ? qMax(0.0, double(peak - m_before) / 1e6) : -1;
    }
    // Sets `counter` to mb() when there is a figure.
    void print(benchmark::State& state, const char* counter) const { print(state, counter, mb()); }
    static void print(benchmark::State& state, const char* counter, double mb) {
        if (mb >= 0) {
            state.counters[counter] = mb;
        }
    }

private:
    bool m_reset = false;
    qint64 m_before = -1;
};

// Runs a report command with Stop clicked halfway and prints stop_ms, the
// time from the click until the command returned, stop_gap_ms, the
// window's longest gap in that run, what the Stop undid included, and
// stop_added_mb, the memory the run added; the label tells when the Stop
// came too late or the run left a file behind (`leftBehind` answers after
// the command).
template <class Command, class LeftBehind>
void stopHalfway(benchmark::State& state, const Command& command, const LeftBehind& leftBehind) {
    QCoreApplication::processEvents();
    const AddedMemory added;
    const hxtest::ProgressStop stop(0.5);
    const hxtest::MainThreadGaps gaps;
    command();
    state.counters["stop_ms"] = stop.sinceClickMs();
    state.counters["stop_gap_ms"] = double(longestGapMs(gaps));
    added.print(state, "stop_added_mb");
    if (!stop.clicked()) {
        state.SetLabel("the run ended before Stop");
    } else if (leftBehind()) {
        state.SetLabel("Stop left a file behind");
    }
}

// Whether the folder holds a file or folder whose name contains `part`
// (a report's file or its temporary).
inline bool holdsNameWith(const QString& folder, const QString& part) {
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    return std::any_of(names.cbegin(), names.cend(), [&](const QString& name) { return name.contains(part); });
}

// Prints report_s (seconds from the command to the file written),
// per_record_to_1k (the time per record at this size over the time per
// record at 1,000 records of the same benchmark in this run, which runs
// first) and longest_gap_ms (the window's event loop's longest gap).
inline void reportRunFigures(benchmark::State& state, const char* benchmarkName, int records, double seconds,
                             qint64 longestGapMs) {
    static QHash<QString, double> perRecordAt1k;
    const double perRecord = seconds / qMax(1, records);
    if (records == 1000) {
        perRecordAt1k.insert(QLatin1String(benchmarkName), perRecord);
    }
    state.counters["report_s"] = seconds;
    state.counters["longest_gap_ms"] = double(longestGapMs);
    const double at1k = perRecordAt1k.value(QLatin1String(benchmarkName));
    if (at1k > 0) {
        state.counters["per_record_to_1k"] = perRecord / at1k;
    }
}

} // namespace bench
