// Filling the item page template with one record of 20 fields of every
// common type, as the preview does each time the selected record changes.
#include "database/CDataFile.h"
#include "preview/ItemHtml.h"
#include "preview/PreviewTemplate.h"

#include <QFont>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>
#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_preview {

// The database sits on the heap, so its address stays the same when a Sample is returned or moved.
// The record is a plain pointer to the entry that makeSample also appends to that database's
// records, so use it only while db is alive.
struct Sample {
    std::unique_ptr<CDataFile> db = std::make_unique<CDataFile>(nullptr, nullptr, false);
    CDataFile::slinedata* record = nullptr;
    QString pageTemplate;
};

// Fills the header and the layout in one pass, then the record, and builds the page template last
// from both. The ten types are cycled with i % 10, so each occurs twice: columns 0 and 10 are both
// etString.
Sample makeSample() {
    Sample s;
    const CDataFile::EntryTypes types[] = {CDataFile::etString, CDataFile::etText,   CDataFile::etNumber,
                                           CDataFile::etInteger, CDataFile::etDate,  CDataFile::etCategory,
                                           CDataFile::etTags,    CDataFile::etRating, CDataFile::etTime,
                                           CDataFile::etLocation};
    CDataFile::layoutType layout;
    layout.name = QStringLiteral("Default");
    for (int i = 0; i < 20; ++i) {
        CDataFile::sdtype def;
        def.type = types[i % 10];
        def.fieldId = QStringLiteral("field%1").arg(i);
        def.caption = QStringLiteral("Field number %1").arg(i);
        def.values = QStringList{QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")};
        s.db->doc.docHeader.append(def);
        CDataFile::sLayoutField field;
        // Spreads the fields over sections 0 to 5: sections 0 and 1 get four fields (0, 6, 12, 18
        // and 1, 7, 13, 19), the other four get three.
        field.section = i % 6;
        field.fieldId = def.fieldId;
        field.titleFont = QFont(QStringLiteral("Arial"), 12);
        field.valueFont = QFont(QStringLiteral("Arial"), 12, 75);
        layout.fields << field;
    }
    s.record = new CDataFile::slinedata;
    s.db->construcDataLine(s.record);
    s.db->doc.records.append(s.record);
    for (int i = 0; i < 20; ++i) {
        const QString id = s.db->doc.docHeader.at(i).fieldId;
        // Must use the same i % 10 as the header loop, so that each setter matches its column's
        // type.
        switch (types[i % 10]) {
        case CDataFile::etString:
            s.record->setStringValue(i, QStringLiteral("Penny Black <1840> & co"), CDataFile::etString, id);
            break;
        case CDataFile::etText:
            s.record->setStringValue(i,
                                     QStringLiteral("The first adhesive stamp, see https://example.org/penny-black "
                                                    "and its plate numbers.\nSecond line of the notes."),
                                     CDataFile::etText, id);
            break;
        case CDataFile::etNumber:
            s.record->setDoubleValue(i, 1250.5, id);
            break;
        case CDataFile::etCategory:
            s.record->setCategoryStringValue(i, QStringLiteral("Great Britain"), id);
            break;
        case CDataFile::etTags:
            s.record->setListIntValue(i, {2, 0}, id);
            break;
        case CDataFile::etRating:
            s.record->setRatingIntValue(i, 4, id);
            break;
        // Integer, date, time and location columns (3, 4, 8, 9, 13, 14, 18, 19) get no value here,
        // so 12 of the 20 columns are filled.
        default:
            break;
        }
    }
    s.pageTemplate = hxpreview::buildPageTemplate(s.db.get(), layout, QString(), 1.0).text;
    return s;
}

// The sample and its template are made before the loop, so only genItemHTML and the string it
// fills are timed.
void BM_GenItemHtml20Fields(benchmark::State& state) {
    // Each page logs a debug line; the figures are easier to read without.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    Sample sample = makeSample();
    hxpreview::ItemHtmlOptions options;
    options.hideScrollBar = true;
    for (auto _ : state) {
        // A new string each time, so no iteration reuses the buffer of the one before.
        QString html;
        hxpreview::genItemHTML(html, sample.pageTemplate, sample.db.get(), sample.record, options);
        benchmark::DoNotOptimize(html.size());
    }
    // One record is filled per iteration, and kIsRate divides the count by the measured time: 100
    // us per iteration shows as 10,000 records/s.
    state.counters["records/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenItemHtml20Fields)->Unit(benchmark::kMicrosecond);

} // namespace bench_preview
