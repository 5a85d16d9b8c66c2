// The cloud client's JSON reader on a 10 MB flat list (a bare array of
// file records, as a revisions reply holds them): the text read, split into
// its elements and each element read, next to QJsonDocument reading the same
// bytes in the same run. Counter "ratio": reader / QJsonDocument; target: at
// most 1.5.
#include "sync/QDropboxJson.h"
#include "tests/common/LargeJson.h"
#include "tests/common/PeakMemory.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QByteArray flatList(int bytes) {
    QByteArray text = "[";
    for (int i = 0; text.size() < bytes; ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += "{\".tag\": \"file\", \"name\": \"Coins " + QByteArray::number(i) +
                ".hxd\", \"path_lower\": \"/hoardex/coins " + QByteArray::number(i) +
                ".hxd\", \"id\": \"id:a4ayc_80_OEAAAAAAAAAXw\", \"client_modified\": \"2015-05-12T15:50:38Z\", "
                "\"rev\": \"a1c10ce0dd78\", \"size\": " +
                QByteArray::number(7212 + i) + ", \"is_downloadable\": true}";
    }
    return text + "]";
}

// The elements read, summed over their sizes so nothing is optimised away.
qint64 readWithReader(const QByteArray& bytes) {
    const QDropboxJson list(QString::fromUtf8(bytes));
    qint64 sum = 0;
    for (const QString& element : list.getArray()) {
        const QDropboxJson record(element);
        sum += record.getInt(QStringLiteral("size"));
    }
    return sum;
}

qint64 readWithQt(const QByteArray& bytes) {
    const QJsonArray list = QJsonDocument::fromJson(bytes).array();
    qint64 sum = 0;
    for (const QJsonValue& element : list) {
        sum += element.toObject().value(QStringLiteral("size")).toInt();
    }
    return sum;
}

void BM_DropboxJsonFlatList(benchmark::State& state) {
    const QByteArray bytes = flatList(10 * 1000 * 1000);
    double reader = 0;
    double qt = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const qint64 mine = readWithReader(bytes);
        const double mineSeconds = clock.nsecsElapsed() / 1e9;
        clock.restart();
        const qint64 theirs = readWithQt(bytes);
        const double theirSeconds = clock.nsecsElapsed() / 1e9;
        if (mine != theirs) {
            state.SkipWithError("the two readers disagree");
            return;
        }
        reader += mineSeconds;
        qt += theirSeconds;
        state.SetIterationTime(mineSeconds);
    }
    state.counters["MB"] = bytes.size() / 1e6;
    state.counters["qt_ms"] = qt / double(state.iterations()) * 1000;
    state.counters["ratio"] = qt > 0 ? reader / qt : 0; // target: at most 1.5
}

// A 16 MB object of about 930,000 keys, each holding an object, in the
// order a service's map gives them: read from the bytes, then one nested
// object asked for. Counters: the process's peak growth against the
// answer's size (target: at most 4) and the time against QJsonDocument
// reading the same bytes.
void BM_DropboxJsonLargeObject(benchmark::State& state) {
    const hxtest::LargeJsonObject large = hxtest::largeJsonObject();
    const QByteArray& bytes = large.bytes;
    const int keys = large.keys;
    double reader = 0;
    double qt = 0;
    qint64 grown = 0;
    for (auto _ : state) {
        if (!hxtest::resetPeak()) {
            state.SkipWithError("the peak could not be reset");
            return;
        }
        const qint64 before = hxtest::peakResidentBytes();
        QElapsedTimer clock;
        clock.start();
        qint64 mine = 0;
        {
            const QDropboxJson json(QString::fromUtf8(bytes));
            mine = json.getJson(QStringLiteral("k0"))->getInt(QStringLiteral("n"));
            const double seconds = clock.nsecsElapsed() / 1e9;
            reader += seconds;
            state.SetIterationTime(seconds);
            grown = std::max(grown, hxtest::peakResidentBytes() - before);
        }
        clock.restart();
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        const qint64 theirs = object.value(QStringLiteral("k0")).toObject().value(QStringLiteral("n")).toInt();
        qt += clock.nsecsElapsed() / 1e9;
        if (mine != theirs) {
            state.SkipWithError("the two readers disagree");
            return;
        }
    }
    state.counters["MB"] = bytes.size() / 1e6;
    state.counters["keys"] = keys;
    state.counters["peak_per_size"] = double(grown) / bytes.size(); // target: at most 4
    state.counters["qt_ms"] = qt / double(state.iterations()) * 1000;
    state.counters["ratio"] = qt > 0 ? reader / qt : 0;
}

} // namespace

BENCHMARK(BM_DropboxJsonLargeObject)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropboxJsonFlatList)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
