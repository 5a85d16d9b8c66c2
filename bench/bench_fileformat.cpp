// Loading and saving databases of 10,000 and 100,000 records of 20 fields
// (Strings, a 200-character Text, Numbers, Dates, Tags, an Image List, a
// Formula). Each run also times the baseline of the same run: a raw
// QDataStream read of the file's values, and a raw QDataStream write with
// fdatasync. Counters: records per second, both times, their ratio, the
// time of the formula recomputation inside the load, and the peak memory of
// the load against the file size.
#include "database/CDataFile.h"
#include "tests/common/PeakMemory.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_fileformat {

// One column of the benchmark database: the field type number that goes into sdtype::type, and an
// id that serves as both fieldId and caption.
struct FieldSpec {
    int type;
    const char* id;
};

// The position in this table is the column index, and makeDatabase fills the columns by literal
// index: the first six must be Strings, "notes" is 6, "price" 7, "calc" 15, "authors" 19.
// Inserting or moving an entry means renumbering the setter calls there.
const FieldSpec kFields[] = {
    {3, "title"}, {3, "country"}, {3, "series"}, {3, "code"},     {3, "publisher"}, {3, "format"},
    {4, "notes"}, {0, "price"},   {0, "value"},  {0, "weight"},   {1, "quantity"},  {2, "date"},
    {2, "adate"}, {9, "tags"},    {6, "images"}, {14, "calc"},    {7, "categ"},     {10, "rating"},
    {16, "time"}, {13, "authors"},
};

// Builds the whole database in memory from kFields. Every value is computed from the record
// number, so two calls with the same arguments give the same field values. Without the formula,
// "calc" becomes a Number, which keeps the column count and all the indices unchanged.
std::unique_ptr<CDataFile> makeDatabase(int records, bool withFormula) {
    auto db = std::make_unique<CDataFile>(nullptr, nullptr, false);
    for (const FieldSpec& f : kFields) {
        CDataFile::sdtype def;
        def.type = (f.type == 14 && !withFormula) ? 0 : f.type;
        def.fieldId = QString::fromLatin1(f.id);
        def.caption = def.fieldId;
        // The tag numbers set below are taken modulo 5, so they stay within 0 to 4, the positions
        // in this list. The category text "Green" is one of its entries too.
        if (f.type == 9 || f.type == 7) {
            def.values = QStringList{"Red", "Green", "Blue", "Mint", "Used"};
        }
        // Tests def.type and not f.type, so that a "calc" column turned into a Number gets no
        // formula text.
        if (def.type == 14) {
            def.values = QStringList{"f_price * 2"};
        }
        db->doc.docHeader.append(def);
    }
    // The header has to be complete by now: the default line and all the records are constructed
    // against its fields.
    db->construcDataLine(db->doc.defaultLine);
    // The phrase has 28 characters; eight copies make 224, cut to exactly 200.
    const QString text200 = QString(QStringLiteral("Lorem ipsum dolor sit amet, ")).repeated(8).left(200);
    db->doc.records.reserve(records);
    for (int i = 0; i < records; ++i) {
        auto* r = new CDataFile::slinedata;
        db->construcDataLine(r);
        // Both the value and the unmodified text of the six String columns are set to the same
        // words, for example "title 7 Zürich" for record 7. The "ü" brings a non-ASCII character
        // into each of them.
        for (int k = 0; k < 6; ++k) {
            const QString id = QString::fromLatin1(kFields[k].id);
            r->setStringValue(k, QStringLiteral("%1 %2 Zürich").arg(id).arg(i), CDataFile::etString, id);
            r->setTextValueNoModified(k, QStringLiteral("%1 %2 Zürich").arg(id).arg(i), CDataFile::etString, id);
        }
        r->setStringValue(6, text200, CDataFile::etText, QStringLiteral("notes"));
        r->setDoubleValue(7, i * 1.25, QStringLiteral("price"));
        r->setDoubleValue(8, i * 2.5, QStringLiteral("value"));
        r->setDoubleValue(9, 0.5, QStringLiteral("weight"));
        r->setIntValue(10, i % 7, CDataFile::etInteger, QStringLiteral("quantity"));
        // A date is packed as year * 65536 + month * 256 + day, so this is 14 March 2021, stored
        // as 132449038.
        r->setDateIntValue(11, 2021 * 65536 + 3 * 256 + 14, QStringLiteral("date"));
        r->setDateIntValue(12, 1999 * 65536 + 12 * 256 + 1, QStringLiteral("adate"));
        // Two different tags per record: record 4 gets 4 and (4 + 2) % 5 = 1.
        r->setListIntValue(13, {i % 5, (i + 2) % 5}, QStringLiteral("tags"));
        // Image ids are i * 2 and i * 2 + 1, so no two records share one: record 3 has 6 and 7,
        // record 4 has 8 and 9.
        r->setListIdNameImg(14, {{i * 2, QStringLiteral("front")}, {i * 2 + 1, QStringLiteral("back")}},
                            QStringLiteral("images"));
        // Index 15, the "calc" column, is skipped: it gets no value here, whether it is a Formula
        // or a Number.
        r->setCategoryStringValue(16, QStringLiteral("Green"), QStringLiteral("categ"));
        r->setRatingIntValue(17, i % 6, QStringLiteral("rating"));
        // Packed like the dates, with hours, minutes and seconds: 10 * 65536 + 30 * 256 is
        // 10:30:00.
        r->setTimeIntValue(18, 10 * 65536 + 30 * 256, QStringLiteral("time"));
        r->setListStringValue(19, {QStringLiteral("Jane Austen")}, QStringLiteral("authors"));
        db->doc.records.append(r);
    }
    return db;
}

// Writes the record values alone, as the raw baseline reads and writes them.
void writeRawValues(QDataStream& out, const CDataFile& db) {
    for (CDataFile::slinedata* r : db.doc.records) {
        // There is no record count or field marker in the raw file. readRawValues finds its place
        // only by repeating this exact order, with the record count and the field definitions
        // passed in.
        out << r->time << r->staticID;
        for (int i = 0; i < db.doc.docHeader.size(); ++i) {
            CDataFile::SDT_ClassName* h = r->getField(i);
            // The header's type alone decides the static_cast, which checks nothing at run time.
            // The field object at index i must therefore be of the class that belongs to that
            // type.
            switch (db.doc.docHeader.at(i).type) {
            case 0:
                out << static_cast<CDataFile::SDTNumber*>(h)->value;
                break;
            case 1:
            case 2:
            case 10:
            case 16:
                out << qint32(static_cast<CDataFile::SDTInteger*>(h)->value);
                break;
            case 3:
            case 4:
            case 7:
                out << static_cast<CDataFile::SDTStringBase*>(h)->value;
                break;
            case 6: {
                const auto& list = static_cast<CDataFile::SDTImageList*>(h)->listIdNameImg;
                // The count goes first, so that the reader knows how many entries to take; an
                // empty list is just a zero.
                out << qint32(list.size());
                for (const idNameImg& e : list) {
                    out << qint32(e.id) << e.name;
                }
                break;
            }
            case 9: {
                const auto& list = static_cast<CDataFile::SDTCategorySet*>(h)->listInt;
                out << qint32(list.size());
                for (int n : list) {
                    out << qint32(n);
                }
                break;
            }
            case 13: {
                const auto& list = static_cast<CDataFile::SDTAuthors*>(h)->listString;
                out << qint32(list.size());
                for (const QString& s : list) {
                    out << s;
                }
                break;
            }
            case 14: {
                const auto* f = static_cast<CDataFile::SDTFormula*>(h);
                // Five values in a row. The reader has to take all five, even those it doesn't
                // keep, or all later fields would be read from the wrong place.
                out << f->value << f->textValue << f->formula << qint32(f->spareInt) << f->spareText;
                break;
            }
            // A type not handled here writes nothing, and the reader's default reads nothing, so
            // the two stay in step. A new type must be added to both switches.
            default:
                break;
            }
        }
    }
}

// Reads back what writeRawValues wrote, into plain containers.
void readRawValues(QDataStream& in, const QVector<CDataFile::sdtype>& defs, int records) {
    QVector<QString> strings;
    QVector<double> numbers;
    QVector<qint32> ints;
    strings.reserve(records * 9);
    // The layout gives at most four doubles per record: price, value, weight and the formula's
    // value.
    numbers.reserve(records * 5);
    // The layout gives nine integers per record: quantity, two dates, rating and time, then two
    // tags and two image ids.
    ints.reserve(records * 12);
    QDateTime time;
    qint64 id = 0;
    for (int k = 0; k < records; ++k) {
        in >> time >> id;
        for (const CDataFile::sdtype& def : defs) {
            QString s;
            double d = 0;
            qint32 n = 0;
            switch (def.type) {
            case 0:
                in >> d;
                numbers.append(d);
                break;
            case 1:
            case 2:
            case 10:
            case 16:
                in >> n;
                ints.append(n);
                break;
            case 3:
            case 4:
            case 7:
                in >> s;
                strings.append(s);
                break;
            case 6:
            case 9:
            case 13: {
                qint32 count = 0;
                in >> count;
                for (int j = 0; j < count; ++j) {
                    if (def.type == 6) {
                        in >> n >> s;
                        ints.append(n);
                        strings.append(s);
                    } else if (def.type == 9) {
                        in >> n;
                        ints.append(n);
                    } else {
                        in >> s;
                        strings.append(s);
                    }
                }
                break;
            }
            case 14:
                in >> d >> s;
                // The text value must be stored before s is reused. The formula, the spare integer
                // and the spare text are read next only to move the stream on, and are dropped.
                strings.append(s);
                in >> s >> n >> s;
                numbers.append(d);
                break;
            default:
                break;
            }
        }
    }
    // Makes the collected strings count as used, so that the compiler can't discard the work of
    // filling them.
    benchmark::DoNotOptimize(strings.data());
}

// Writes both files once, then in each iteration times the raw read and the real load separately.
// Only the load time is handed to the benchmark as the iteration's time.
void BM_Load(benchmark::State& state, bool withFormula) {
    QLoggingCategory::setFilterRules(QStringLiteral("hx.database.file.debug=false"));
    const int records = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/bench.hx");
    const QString rawPath = dir.path() + QStringLiteral("/raw.bin");
    qint64 fileSize = 0;
    QVector<CDataFile::sdtype> defs;
    {
        // The block frees the generated database before the loop starts, so the loads don't run
        // beside a second full copy of the records.
        auto db = makeDatabase(records, withFormula);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QDataStream out(&file);
        db->save(out, dir.path() + QLatin1Char('/'), QStringLiteral("bench.hx"), false, true);
        file.close();
        // Taken after close, when the buffered bytes have reached the file.
        fileSize = QFileInfo(path).size();
        QFile raw(rawPath);
        raw.open(QIODevice::WriteOnly);
        QDataStream rawOut(&raw);
        // The reader must set the same version, since it decides how QDataStream encodes types
        // such as QDateTime.
        rawOut.setVersion(12);
        writeRawValues(rawOut, *db);
        // The definitions outlive the database, because the raw reader needs the field types to
        // interpret the bytes.
        defs = db->doc.docHeader;
    }
    double loadSeconds = 0;
    double rawSeconds = 0;
    double formulaSeconds = 0;
    long peakKb = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        {
            QFile raw(rawPath);
            raw.open(QIODevice::ReadOnly);
            QDataStream in(&raw);
            in.setVersion(12);
            timer.start();
            readRawValues(in, defs, records);
            rawSeconds += timer.nsecsElapsed() / 1e9;
        }
        CDataFile db(nullptr, nullptr, false);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QDataStream in(&file);
        const qint64 before = hxtest::residentBytes();
        if (!hxtest::resetPeak()) {
            std::fputs("the peak could not be reset: the peak growth printed is not this step's\n", stderr);
        }
        // Opening the file and constructing the empty database are already done, so the clock
        // covers load alone.
        timer.start();
        const int result = db.load(in, dir.path() + QLatin1Char('/'), QStringLiteral("bench.hx"), nullptr);
        const double seconds = timer.nsecsElapsed() / 1e9;
        // The growth over the resident size before the load, in KB; the largest of the iterations
        // is kept. It is read before the formula pass below, which therefore can't raise it.
        peakKb = qMax(peakKb, long((hxtest::peakResidentBytes() - before) / 1024));
        // Any result but 0 counts as a failure and ends the run before the counters are set.
        if (result != 0) {
            state.SkipWithError("load failed");
            return;
        }
        loadSeconds += seconds;
        state.SetIterationTime(seconds);
        if (withFormula) {
            // What the load spent recomputing the Formula field, measured alone.
            timer.start();
            for (int i = 0; i < db.doc.records.size(); ++i) {
                db.calcFormula(db.doc.records.at(i), i);
            }
            formulaSeconds += timer.nsecsElapsed() / 1e9;
        }
    }
    const double n = double(state.iterations());
    state.counters["records_per_s"] = records / (loadSeconds / n);
    state.counters["load_ms"] = 1000 * loadSeconds / n;
    state.counters["raw_read_ms"] = 1000 * rawSeconds / n;
    state.counters["formula_ms"] = 1000 * formulaSeconds / n;
    // Both sums cover the same iterations, so no division by n is needed. The formula time is
    // taken out first: 1.0 s of loading with 0.2 s of formulas against 0.4 s of raw reading gives
    // 2.
    state.counters["ratio_to_raw"] = (loadSeconds - formulaSeconds) / rawSeconds;
    state.counters["file_MB"] = fileSize / 1e6;
    state.counters["peak_MB"] = peakKb / 1024.0;
    // Back to bytes on both sides, because file_MB counts in millions while peak_MB counts in
    // units of 1024 * 1024.
    state.counters["peak_per_file"] = (peakKb * 1024.0) / double(fileSize);
}

// Builds one database with the formula and saves it unchanged in each iteration, after timing a
// raw write of the same records.
void BM_Save(benchmark::State& state) {
    const int records = int(state.range(0));
    QTemporaryDir dir;
    auto db = makeDatabase(records, true);
    const QString path = dir.path() + QStringLiteral("/bench.hx");
    double saveSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        {
            // Baseline: the record values written raw, then fdatasync.
            QFile raw(dir.path() + QStringLiteral("/raw.bin"));
            raw.open(QIODevice::WriteOnly);
            QDataStream out(&raw);
            out.setVersion(12);
            timer.start();
            writeRawValues(out, *db);
            // fdatasync only covers what the system has been given, so QFile's own buffer must be
            // flushed first. The save below does the same before its fsync.
            raw.flush();
            fdatasync(raw.handle());
            rawSeconds += timer.nsecsElapsed() / 1e9;
        }
        // The program's save: a temporary file, fsync, rename over the database.
        timer.start();
        const QString temporary = path + QStringLiteral(".tmp");
        QFile file(temporary);
        file.open(QIODevice::WriteOnly);
        QDataStream out(&file);
        const bool ok = db->save(out, dir.path() + QLatin1Char('/'), QStringLiteral("bench.hx"), false, true);
        file.flush();
        fsync(file.handle());
        file.close();
        // The rename comes after the sync and close, and stays within one directory, so the new
        // file replaces the last one in a single step.
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!ok) {
            state.SkipWithError("save failed");
            return;
        }
        saveSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double n = double(state.iterations());
    state.counters["records_per_s"] = records / (saveSeconds / n);
    state.counters["save_ms"] = 1000 * saveSeconds / n;
    state.counters["raw_write_ms"] = 1000 * rawSeconds / n;
    state.counters["ratio_to_raw"] = saveSeconds / rawSeconds;
    // The size of the file left by the last iteration's rename.
    state.counters["file_MB"] = QFileInfo(path).size() / 1e6;
}

// BENCHMARK registers functions that take only the state, so the formula flag is fixed in this
// wrapper and the next.
void BM_LoadWithFormula(benchmark::State& state) {
    BM_Load(state, true);
}

// The same records with a Number field in place of the Formula: the load
// alone, with nothing to recompute.
void BM_LoadWithoutFormula(benchmark::State& state) {
    BM_Load(state, false);
}


// Arg is what state.range(0) returns, the record count. UseManualTime makes the value from
// SetIterationTime the reported one; without it the raw read and the formula pass would count too.
BENCHMARK(BM_LoadWithFormula)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadWithoutFormula)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace bench_fileformat
