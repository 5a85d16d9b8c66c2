// The cloud client's JSON reader on a 10 MB flat list (a bare array of
// file records, as a revisions reply holds them): the text read, split into
// its elements and each element read, next to QJsonDocument reading the same
// bytes in the same run. Counter "ratio": reader / QJsonDocument; target: at
// most 1.5.
#include "sync/QDropboxJson.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_DropboxJsonFlatList)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
