#pragma once
// Benchmarks on a slowed disk beside the ordinary one: a benchmark runs
// itself again in a child hx_bench with the slowed-disk library preloaded
// (bench/slowdisk/slowdisk.c: 10 ms before each write request of at most
// 128 KiB and before each flush, creation, rename and removal, one request at
// a time, about 13 MB/s), its temporary folder, and so the collection the
// window opens, on that disk. The child's counters come back with "slowed_"
// before their names.

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bench {

// Whether this process is the child on the slowed disk.
inline bool onSlowedDisk() {
    return !qEnvironmentVariableIsEmpty("HX_SLOWDISK_DIR");
}

// Runs the benchmarks matching `filter` (a regular expression over their
// full names, one benchmark) in a child on the slowed disk and copies its
// counters into state as "slowed_<name>"; the child's label, when it sets
// one, becomes this one's. False, with the reason as the label, when the
// child could not run.
// `layer` sets the layer's own variables (HX_SLOWDISK_…) over its defaults
// and `prefix` names the counters ("slowed_" unless given).
inline bool runOnSlowedDisk(benchmark::State& state, const QString& filter,
                            const QHash<QString, QString>& layer = {},
                            const std::string& prefix = "slowed_") {
#ifdef HX_SLOWDISK_LIBRARY
    const QString library = QStringLiteral(HX_SLOWDISK_LIBRARY);
#else
    const QString library;
#endif
    if (library.isEmpty() || !QFile::exists(library)) {
        state.SetLabel("no slowed disk: build the hx_slowdisk target");
        return false;
    }
    QTemporaryDir disk;
    QTemporaryDir results;
    const QString out = results.filePath(QStringLiteral("slowed.json"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), library);
    environment.insert(QStringLiteral("HX_SLOWDISK_DIR"), disk.path());
    environment.insert(QStringLiteral("TMPDIR"), disk.path());
    for (auto it = layer.cbegin(); it != layer.cend(); ++it) {
        environment.insert(it.key(), it.value());
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--benchmark_filter=") + filter, QStringLiteral("--benchmark_out=") + out,
                 QStringLiteral("--benchmark_out_format=json")});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        state.SetLabel("the run on the slowed disk failed");
        return false;
    }
    QFile file(out);
    const QJsonArray runs =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object().value("benchmarks").toArray()
                                       : QJsonArray();
    if (runs.isEmpty()) {
        state.SetLabel("the slowed disk ran no benchmark");
        return false;
    }
    const QJsonObject run = runs.first().toObject();
    if (run.value("error_occurred").toBool()) {
        state.SetLabel("slowed disk: " + run.value("error_message").toString().toStdString());
        return false;
    }
    static const QSet<QString> standard = {"name",        "run_name",     "run_type", "repetitions",
                                           "repetition_index", "threads", "iterations", "real_time",
                                           "cpu_time",    "time_unit",    "family_index",
                                           "per_family_instance_index", "error_occurred", "error_message",
                                           "label"};
    for (auto it = run.begin(); it != run.end(); ++it) {
        if (!standard.contains(it.key()) && it.value().isDouble()) {
            state.counters[prefix + it.key().toStdString()] = it.value().toDouble();
        }
    }
    const QString unit = run.value("time_unit").toString();
    const double toMs = unit == "s" ? 1000 : unit == "us" ? 1e-3 : unit == "ns" ? 1e-6 : 1;
    state.counters[prefix + "time_ms"] = run.value("real_time").toDouble() * toMs;
    if (run.contains("label")) {
        state.SetLabel(prefix + run.value("label").toString().toStdString());
    }
    return true;
}

} // namespace bench
