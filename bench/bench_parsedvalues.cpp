// Found items into new records: getFields over 10,000 items of 20 values,
// against the bare record set-up it starts from (construcDataLine plus
// copyDataLine of the template record). Both run in each iteration, so the
// ratio compares runs made under the same machine load.
#include "database/CDataFile.h"
#include "online/CParserTools.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_parsedvalues {

struct BenchField {
    const char* id;
    const char* label;
    CDataFile::EntryTypes type;
    const char* value;
};

// Twenty fields of a general database, each named by a default mapping row,
// each given a value of the form the parsers deliver.
const BenchField kFields[] = {
    {"title", "Title", CDataFile::etString, "Half Crown 1937"},
    {"price", "Price", CDataFile::etNumber, "$1,250.00"},
    {"rating", "Rating", CDataFile::etRating, "4.7"},
    {"year", "Year", CDataFile::etInteger, "1937"},
    {"date", "Date", CDataFile::etDate, "1937-05-12"},
    {"descr", "Description", CDataFile::etText, "Coronation issue, struck in silver."},
    {"country", "Country", CDataFile::etCategory, "United Kingdom"},
    {"weight", "Weight", CDataFile::etString, "14.1 g"},
    {"size", "Size", CDataFile::etString, "32 mm"},
    {"code", "Code", CDataFile::etString, "KM# 856"},
    {"format", "Format", CDataFile::etString, "Round"},
    {"emission", "Emission", CDataFile::etString, "Circulation"},
    {"perfs", "Perforations", CDataFile::etString, "none"},
    {"color", "Color", CDataFile::etString, "Silver"},
    {"printing", "Printing", CDataFile::etString, "Royal Mint"},
    {"printrun", "Print run", CDataFile::etString, "9,106,440"},
    {"themes", "Themes", CDataFile::etString, "Royalty"},
    {"mint", "Distribution", CDataFile::etString, "General"},
    {"denom", "Denomination", CDataFile::etString, "2 1/2 Shillings"},
    {"mintage", "Mintage", CDataFile::etString, "9106440"},
};

constexpr int kItems = 10000;

std::unique_ptr<CDataFile> makeDatabase() {
    auto df = std::make_unique<CDataFile>(nullptr, nullptr, false);
    for (const BenchField& f : kFields) {
        CDataFile::sdtype def;
        def.type = f.type;
        def.fieldId = QString::fromLatin1(f.id);
        def.caption = QString::fromLatin1(f.label);
        df->doc.docHeader.append(def);
    }
    df->doc.defaultLine = new CDataFile::slinedata;
    df->construcDataLine(df->doc.defaultLine);
    df->doc.defaultLine->setStringValue(0, QStringLiteral("template"), CDataFile::etString, QStringLiteral("title"));
    return df;
}

void freeRecord(CDataFile& df, CDataFile::slinedata* r) {
    df.freeDataLine(r);
    delete r;
}

void BM_OnlineGetFields(benchmark::State& state) {
    std::unique_ptr<CDataFile> df = makeDatabase();
    QMap<QString, QString> item;
    for (const BenchField& f : kFields) {
        item.insert(QString::fromLatin1(f.label), QString::fromUtf8(f.value));
    }
    CParserTools tools;
    tools.dataFile = df.get();
    double fieldsSeconds = 0;
    double bareSeconds = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        for (int i = 0; i < kItems; ++i) {
            tools.foundValues = item;
            tools.getFields(QString());
            freeRecord(*df, tools.newRecord);
            tools.newRecord = nullptr;
        }
        fieldsSeconds += timer.nsecsElapsed() / 1e9;
        timer.start();
        for (int i = 0; i < kItems; ++i) {
            auto* r = new CDataFile::slinedata;
            df->construcDataLine(r);
            df->copyDataLine(df->doc.defaultLine, r, nullptr);
            benchmark::DoNotOptimize(r);
            freeRecord(*df, r);
        }
        bareSeconds += timer.nsecsElapsed() / 1e9;
    }
    const double records = double(state.iterations()) * kItems;
    state.counters["records_per_s"] = records / fieldsSeconds;
    state.counters["bare_records_per_s"] = records / bareSeconds;
    state.counters["ratio_to_construct_copy"] = fieldsSeconds / bareSeconds;
}


BENCHMARK(BM_OnlineGetFields)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace bench_parsedvalues
