// CSV export and import of 100,000 records of 20 fields (Strings, a Text,
// Numbers, Integer, Dates, Tags, a Rating, a Location, a Time, a Category),
// and the splitter alone. Counters: records per second and the time of one
// run; for the splitter its rate in MB of text (UTF-16 characters x 2) per
// second. The import counts reading, splitting, converting and appending,
// without the window's thumbnail pass.
#include "database/CDataFile.h"
#include "reports/CsvReader.h"
#include "reports/CsvRowConverter.h"
#include "reports/CsvWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_csv {

// The benchmarks share one database of 100,000 records and one exported file, both made by the
// first of them to ask for the sample and kept until the process ends. Export writes that database
// to a second file, import reads the shared file into a new empty database with the same fields,
// and the splitter works on the same file's text already in memory. The field table drives all of
// this: its order is the column order in the header, the records and the file.
struct FieldSpec {
    CDataFile::EntryTypes type;
    const char* id;
};

// makeDatabase reads this table by column number while filling records. A type without a case in
// its switch would leave that column unset.
const FieldSpec kFields[] = {
    {CDataFile::etString, "title"},   {CDataFile::etString, "country"}, {CDataFile::etString, "series"},
    {CDataFile::etString, "code"},    {CDataFile::etString, "maker"},   {CDataFile::etString, "format"},
    {CDataFile::etText, "notes"},     {CDataFile::etNumber, "price"},   {CDataFile::etNumber, "value"},
    {CDataFile::etNumber, "weight"},  {CDataFile::etInteger, "count"},  {CDataFile::etDate, "bought"},
    {CDataFile::etDate, "issued"},    {CDataFile::etTags, "tags"},      {CDataFile::etRating, "stars"},
    {CDataFile::etLocation, "place"}, {CDataFile::etTime, "hour"},      {CDataFile::etCategory, "kind"},
    {CDataFile::etString, "grade"},   {CDataFile::etString, "owner"},
};

// With 0 records this gives just the fields, which is what the import needs as its target.
std::unique_ptr<CDataFile> makeDatabase(int records) {
    auto db = std::make_unique<CDataFile>(nullptr, nullptr, false);
    for (const FieldSpec& f : kFields) {
        CDataFile::sdtype def;
        def.type = f.type;
        def.fieldId = QString::fromLatin1(f.id);
        def.caption = def.fieldId;
        // Every field gets the five values, but it is the tags field that refers to them here, by
        // positions 0 to 4.
        def.values = QStringList{"Red", "Green", "Blue", "Mint", "Used"};
        db->doc.docHeader.append(def);
    }
    db->construcDataLine(db->doc.defaultLine);
    // The comma is character 27 and the quotes are 29 and 41, so the length of the cut decides
    // what the writer has to escape.
    const QString text = QStringLiteral("Lorem ipsum dolor sit amet, \"consectetur\" adipiscing elit");
    db->doc.records.reserve(records);
    for (int i = 0; i < records; ++i) {
        auto* r = new CDataFile::slinedata;
        db->construcDataLine(r);
        for (int n = 0; n < db->doc.docHeader.size(); ++n) {
            const QString id = db->doc.getFieldName(n);
            switch (kFields[n].type) {
            case CDataFile::etString:
            case CDataFile::etText:
                // Lengths run from 10 to 49. Record 0 has the plain "Lorem ipsu" as its title,
                // while record 20 gets 30 characters, with the comma and an opening quote that is
                // never closed.
                r->setStringValue(n, text.left(10 + (i + n) % 40), kFields[n].type, id);
                break;
            case CDataFile::etNumber:
                r->setDoubleValue(n, i * 1.25 + n, id);
                break;
            case CDataFile::etInteger:
                r->setIntValue(n, i, CDataFile::etInteger, id);
                break;
            case CDataFile::etDate:
                // A date is packed as year, month and day, with the month in the second byte and
                // the day in the lowest. Record 13 gets 2003, 2 and 14. Days stop at 28, so every
                // month has them.
                r->setDateIntValue(n, (1990 + i % 30) * 65536 + (1 + i % 12) * 256 + 1 + i % 28, id);
                break;
            case CDataFile::etTags:
                // The two positions always differ: record 4 gets tags 4 and 1.
                r->setListIntValue(n, {i % 5, (i + 2) % 5}, id);
                break;
            case CDataFile::etRating:
                r->setRatingIntValue(n, i % 6, id);
                break;
            case CDataFile::etLocation:
                r->setStdLocation(n, CDataFile::SDTLocation(id, -33.5 + i % 7, 151.25), id);
                break;
            case CDataFile::etTime:
                // Times are packed in the same way, as hour, minute and second. Record 61 gets
                // 13:01:01, which is 852225.
                r->setTimeIntValue(n, (i % 24) * 65536 + (i % 60) * 256 + i % 60, id);
                break;
            case CDataFile::etCategory:
                r->setCategoryStringValue(n, QStringLiteral("Kind %1").arg(i % 9), id);
                break;
            default:
                break;
            }
        }
        db->doc.records.append(r);
    }
    return db;
}

// The 100,000-record database and its export, made on first use.
struct Sample {
    // The folder holds the shared file and the export's output, and is deleted with the sample.
    QTemporaryDir dir;
    std::unique_ptr<CDataFile> db;
    QString path;

    Sample() {
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        db = makeDatabase(100000);
        path = dir.filePath(QStringLiteral("bench.csv"));
        Csv::Exporter(db.get(), nullptr).write(path, QStringLiteral("UTF-8"), QStringLiteral(","));
    }
};

Sample& sample() {
    static Sample s;
    return s;
}

void BM_CsvExport(benchmark::State& state) {
    Sample& s = sample();
    // The output has its own name so that the shared file, which the import and the splitter read,
    // isn't overwritten.
    const QString out = s.dir.filePath(QStringLiteral("out.csv"));
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Csv::Exporter exporter(s.db.get(), nullptr);
        benchmark::DoNotOptimize(exporter.write(out, QStringLiteral("UTF-8"), QStringLiteral(",")));
        // The time is overwritten on each pass, so the "seconds" counter shows the last pass,
        // while the rate covers all of them.
        seconds = timer.nsecsElapsed() / 1e9;
    }
    state.counters["records/s"] = benchmark::Counter(double(s.db->doc.records.size()) * state.iterations(),
                                                     benchmark::Counter::kIsRate);
    state.counters["seconds"] = seconds;
}

void BM_CsvImport(benchmark::State& state) {
    Sample& s = sample();
    double seconds = 0;
    int made = 0;
    for (auto _ : state) {
        // The target is made before the timer starts, so it isn't part of "seconds", though it
        // does count in the benchmark's own time and the rate. A new one each pass keeps records
        // from piling up.
        auto target = makeDatabase(0);
        QElapsedTimer timer;
        timer.start();
        const Csv::FileContents contents =
            Csv::readFile(s.path, QStringLiteral("UTF-8"), QStringLiteral("Auto"));
        // The map links the file's columns to the target's fields by the header row, so it is
        // needed before any row is converted.
        const QList<int> map = Csv::columnMap(*target, contents.table.header);
        Csv::RowConverter converter(target.get(), nullptr, s.dir.path() + QLatin1Char('/'));
        for (const QStringList& row : contents.table.rows) {
            // A row may give no record; it is then skipped and not counted in the rate.
            if (CDataFile::slinedata* record = converter.convert(row, map)) {
                target->doc.records.append(record);
            }
        }
        seconds = timer.nsecsElapsed() / 1e9;
        made = target->doc.records.size();
        // Freeing 100,000 records isn't part of an import, so the clock is stopped for it.
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["records/s"] = benchmark::Counter(double(made) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["seconds"] = seconds;
}

void BM_CsvSplit(benchmark::State& state) {
    Sample& s = sample();
    QFile file(s.path);
    file.open(QIODevice::ReadOnly);
    // The text is read and decoded before the loop, which leaves only splitting in the rate.
    const QString text = QString::fromUtf8(file.readAll());
    for (auto _ : state) {
        benchmark::DoNotOptimize(Csv::split(text, QLatin1Char(',')));
    }
    // Each UTF-16 character is two bytes: 10 million characters split three times count as 60 MB.
    state.counters["MB/s"] =
        benchmark::Counter(text.size() * 2.0 * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}


BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CsvImport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CsvSplit)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace bench_csv
