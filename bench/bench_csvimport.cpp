// CSV import of 1,000,000 short rows against opening the same records from
// a database file. The import is the window's: the file read block by block,
// each row converted to a record and appended at once. Counters: rows per
// second of each, the peak memory each adds (resident size, and the heap in
// use, whichever is higher), the file sizes, and the ratios import / load of
// time and of peak memory.
#include "database/CDataFile.h"
#include "reports/CsvReader.h"
#include "reports/CsvRowConverter.h"
#include "reports/CsvWriter.h"
#include "tests/common/PeakMemory.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

#include <algorithm>
#include <malloc.h>
#include <memory>

namespace {

constexpr int kCsvMillionRows = 1000000;

struct CsvMillionField {
    CDataFile::EntryTypes type;
    const char* id;
};

const CsvMillionField kCsvMillionFields[] = {
    {CDataFile::etString, "title"}, {CDataFile::etNumber, "price"}, {CDataFile::etInteger, "count"},
    {CDataFile::etDate, "bought"},  {CDataFile::etRating, "stars"},
};

std::unique_ptr<CDataFile> csvMillionDatabase(int records) {
    auto db = std::make_unique<CDataFile>(nullptr, nullptr, false);
    for (const CsvMillionField& f : kCsvMillionFields) {
        CDataFile::sdtype def;
        def.type = f.type;
        def.fieldId = QString::fromLatin1(f.id);
        def.caption = def.fieldId;
        db->doc.docHeader.append(def);
    }
    db->construcDataLine(db->doc.defaultLine);
    db->doc.records.reserve(records);
    for (int i = 0; i < records; ++i) {
        auto* r = new CDataFile::slinedata;
        db->construcDataLine(r);
        r->setStringValue(0, QStringLiteral("Coin %1").arg(i), CDataFile::etString, QStringLiteral("title"));
        r->setDoubleValue(1, i * 0.25, QStringLiteral("price"));
        r->setIntValue(2, i % 1000, CDataFile::etInteger, QStringLiteral("count"));
        r->setDateIntValue(3, (1990 + i % 30) * 65536 + (1 + i % 12) * 256 + 1 + i % 28, QStringLiteral("bought"));
        r->setRatingIntValue(4, i % 6, QStringLiteral("stars"));
        db->doc.records.append(r);
    }
    return db;
}

// Measures the memory one step adds: freed memory goes back to the system
// first and the peak starts at the current size.
class CsvMillionPeak {
public:
    CsvMillionPeak() {
        malloc_trim(0);
        if (!hxtest::resetPeak()) {
            std::fputs("the peak could not be reset: the peak growth printed is not this step's\n", stderr);
        }
        m_resident = hxtest::residentBytes();
        m_heap = hxtest::heapInUseBytes();
    }
    // Bytes added at the peak so far; the heap counts what is held at the end.
    double added() const {
        return double(std::max(hxtest::peakResidentBytes() - m_resident, hxtest::heapInUseBytes() - m_heap));
    }

private:
    qint64 m_resident = 0;
    qint64 m_heap = 0;
};

// The CSV file and the database file of the same records, written once.
struct CsvMillionFiles {
    QTemporaryDir dir;
    QString csv;
    QString database;
    bool ok = false;

    CsvMillionFiles() {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        std::unique_ptr<CDataFile> db = csvMillionDatabase(kCsvMillionRows);
        csv = dir.filePath(QStringLiteral("million.csv"));
        database = dir.filePath(QStringLiteral("million.hx"));
        ok = Csv::Exporter(db.get(), nullptr).write(csv, QStringLiteral("UTF-8"), QStringLiteral(","));
        QFile file(database);
        ok = ok && file.open(QIODevice::WriteOnly);
        if (ok) {
            QDataStream out(&file);
            ok = db->save(out, dir.path() + QLatin1Char('/'), QStringLiteral("million.hx"), false, true);
        }
    }
};

CsvMillionFiles& csvMillionFiles() {
    static CsvMillionFiles files;
    return files;
}

void BM_CsvImportMillionRows(benchmark::State& state) {
    CsvMillionFiles& files = csvMillionFiles();
    if (!files.ok) {
        state.SkipWithError("the sample files could not be written");
        return;
    }
    double importSeconds = 0;
    double loadSeconds = 0;
    double importPeak = 0;
    double loadPeak = 0;
    int imported = 0;
    int loaded = 0;
    for (auto _ : state) {
        {
            auto target = csvMillionDatabase(0);
            const CsvMillionPeak peak;
            QElapsedTimer timer;
            timer.start();
            Csv::FileReader reader(files.csv, QStringLiteral("UTF-8"), QStringLiteral("Auto"));
            if (!reader.open()) {
                state.SkipWithError("the CSV file could not be opened");
                return;
            }
            const QList<int> map = Csv::columnMap(*target, reader.header());
            Csv::RowConverter converter(target.get(), nullptr, files.dir.path() + QLatin1Char('/'));
            QStringList row;
            while (reader.next(&row)) {
                if (CDataFile::slinedata* record = converter.convert(row, map)) {
                    target->doc.records.append(record);
                    target->calcFormula(record, target->doc.records.size() - 1);
                }
            }
            importSeconds += timer.nsecsElapsed() / 1e9;
            importPeak = std::max(importPeak, peak.added());
            imported = target->doc.records.size();
        }
        {
            CDataFile db(nullptr, nullptr, false);
            QFile file(files.database);
            file.open(QIODevice::ReadOnly);
            QDataStream in(&file);
            const CsvMillionPeak peak;
            QElapsedTimer timer;
            timer.start();
            if (db.load(in, files.dir.path() + QLatin1Char('/'), QStringLiteral("million.hx"), nullptr) != 0) {
                state.SkipWithError("the database could not be loaded");
                return;
            }
            loadSeconds += timer.nsecsElapsed() / 1e9;
            loadPeak = std::max(loadPeak, peak.added());
            loaded = db.doc.records.size();
        }
    }
    const double n = double(state.iterations());
    constexpr double mb = 1024.0 * 1024.0;
    state.counters["import_rows_per_s"] = imported / (importSeconds / n);
    state.counters["load_rows_per_s"] = loaded / (loadSeconds / n);
    state.counters["import_s"] = importSeconds / n;
    state.counters["load_s"] = loadSeconds / n;
    state.counters["time_ratio"] = importSeconds / loadSeconds;
    state.counters["import_peak_MB"] = importPeak / mb;
    state.counters["load_peak_MB"] = loadPeak / mb;
    state.counters["peak_ratio"] = importPeak / loadPeak;
    state.counters["csv_MB"] = QFileInfo(files.csv).size() / mb;
    state.counters["hx_MB"] = QFileInfo(files.database).size() / mb;
}

} // namespace

BENCHMARK(BM_CsvImportMillionRows)->Unit(benchmark::kSecond)->Iterations(1);
