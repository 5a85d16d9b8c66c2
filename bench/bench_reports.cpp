// Drawing card pages. BM_CardPages draws a card (data fields, "#date",
// "#dbname", an image-list picture, the icon and a block) for every record
// of the 100,000-record benchmark database (Bench100000.hx, written by
// hx_samplemaker), as the card view does: prefill, then draw in card mode.
// The baseline of the same run draws the same texts, each with one
// QTextDocument, into the same boxes. Counters: pages per second, both
// times and their ratio (target: at most 2).
//
// BM_LongValue draws a card whose one data field holds 300 or 4,000
// characters; the card mode cuts a text to what its box can show, so the
// 4,000-character value should cost at most 1.5 times the short one.
//
// BM_DesignerRepaint repaints the designer's page editor showing a page of
// 200 items, 10 of them barcodes (target: under 16 ms a repaint).
// BM_DesignerOpen opens the report designer on the 100,000-record database
// and, in the same run, on a 10-record one of the same fields (target: the
// large one at most 1.1 times the small one).
#include "bench/BenchData.h"
#include "database/CDataFile.h"
#include "reports/CDrawMode.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "reports/CReportCreator.h"
#include "reports/CReportCreatorWin.h"
#include "reports/CReportPE.h"
#include "reports/CStyle.h"
#include "settings/CAppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QProcess>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_reports {

using bench::secondsOf;

CREPageItem* place(CREPage* page, int type, const QString& fieldId, const QRectF& r) {
    auto* frame = new CREPageItem(page->dataFile);
    auto* content = new CREPageItem(page->dataFile);
    frame->type = CREPageItem::ItFrame;
    frame->content = content;
    content->parent = frame;
    content->type = type;
    content->fieldId = fieldId;
    QPainterPath outline;
    outline.addRect(0, 0, r.width(), r.height());
    frame->setShape(outline);
    frame->boundSize = r.size();
    content->boundSize = r.size();
    frame->move(r.x(), r.y());
    frame->contentLocked = true;
    page->items.append(frame);
    return content;
}

struct TextBox {
    CREPageItem* item;
    QRectF box;
};

// The card of the benchmark; the text items and their boxes in `texts`.
CREPage* buildCard(CReportPE& doc, QVector<TextBox>* texts) {
    CREPage* card = doc.currentPage;
    card->setPageSize(QSizeF(600, 400));
    CREPage* block = doc.addBlock(QSizeF(250, 50), QStringLiteral("Price"));
    place(block, CREPageItem::ItDataField, QStringLiteral("price"), QRectF(0, 0, 250, 50));
    const struct {
        int type;
        const char* id;
        QRectF box;
    } layout[] = {
        {CREPageItem::ItDataField, "title", QRectF(10, 10, 300, 40)},
        {CREPageItem::ItDataField, "country", QRectF(10, 55, 300, 40)},
        {CREPageItem::ItDataField, "series", QRectF(10, 100, 300, 40)},
        {CREPageItem::ItDataField, "code", QRectF(10, 145, 300, 40)},
        {CREPageItem::ItDataField, "notes", QRectF(10, 190, 300, 90)},
        {CREPageItem::ItLabel, "#date", QRectF(10, 350, 250, 40)},
        {CREPageItem::ItLabel, "#dbname", QRectF(300, 350, 250, 40)},
    };
    for (const auto& entry : layout) {
        CREPageItem* item = place(card, entry.type, QString::fromLatin1(entry.id), entry.box);
        texts->append({item, entry.box});
    }
    place(card, CREPageItem::ItListImage, QStringLiteral("images"), QRectF(330, 10, 260, 180));
    place(card, CREPageItem::ItIcon, QStringLiteral("icon"), QRectF(330, 200, 120, 120));
    CREPageItem* blockItem = place(card, CREPageItem::ItBlock, QString(), QRectF(10, 290, 250, 50));
    blockItem->block = block;
    blockItem->index = 0;
    return card;
}

CDrawMode cardMode(CDataFile* db) {
    CDrawMode mode;
    mode.clipText = true;
    mode.outputMode = true;
    mode.showBoundaries = true;
    mode.dataFile = db;
    return mode;
}

void BM_CardPages(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QString error;
    const QString path = bench::databasePath(100000, &error);
    bench::OpenDatabase open;
    if (path.isEmpty() || !open.open(path)) {
        state.SkipWithError(path.isEmpty() ? qPrintable(error) : "the benchmark database does not load");
        return;
    }
    CDataFile* db = open.db.get();
    CReportPE doc(db, open.settings.get());
    QVector<TextBox> texts;
    CREPage* card = buildCard(doc, &texts);
    CREPageItem* blockItem = card->items.last()->content;
    const int records = db->doc.records.size();
    const QRectF target(0, 0, 300, 200);
    QImage canvas(300, 200, QImage::Format_ARGB32);
    CDrawMode mode = cardMode(db);
    double cardSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < records; ++i) {
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            card->recordIndex = i;
            card->pageNumber = i + 1;
            blockItem->recordIndex = i;
            card->prefillData();
            card->draw(&p, target, &mode, doc.style.get(), true, false);
        }
        cardSeconds += secondsOf(timer);

        // The same texts (as the last prefill left them per record), one
        // QTextDocument each, in the same boxes at the card's scale.
        state.PauseTiming();
        QElapsedTimer baseline;
        baseline.start();
        for (int i = 0; i < records; ++i) {
            CDataFile::slinedata* record = db->doc.records.at(i);
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            p.scale(0.5, 0.5);
            for (const TextBox& t : qAsConst(texts)) {
                const int f = db->indexByFieldID(t.item->fieldId);
                const QString text = f >= 0 ? db->fieldToText(record, f, true, false) : t.item->text;
                QTextDocument document;
                document.setDefaultFont(t.item->font);
                document.setTextWidth(t.box.width());
                document.setHtml(text.toHtmlEscaped());
                p.save();
                p.translate(t.box.topLeft());
                document.drawContents(&p, QRectF(QPointF(0, 0), t.box.size()));
                p.restore();
            }
        }
        baselineSeconds += secondsOf(baseline);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["pages_per_s"] = records * n / cardSeconds;
    state.counters["card_s"] = cardSeconds / n;
    state.counters["baseline_s"] = baselineSeconds / n;
    state.counters["ratio"] = cardSeconds / baselineSeconds;
}
BENCHMARK(BM_CardPages)->Iterations(1)->Unit(benchmark::kSecond);

// A card of one data field filled with a value of `length` characters.
struct LongValueCard {
    CDataFile db{nullptr, nullptr, false};
    std::unique_ptr<CReportPE> doc;

    explicit LongValueCard(int length) {
        CDataFile::sdtype field;
        field.type = CDataFile::etText;
        field.fieldId = QStringLiteral("notes");
        db.doc.docHeader.append(field);
        auto* record = new CDataFile::slinedata;
        db.construcDataLine(record);
        const QString words = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ");
        record->setStringValue(0, words.repeated(length / words.size() + 1).left(length), CDataFile::etText,
                               QStringLiteral("notes"));
        db.doc.records.append(record);
        doc = std::make_unique<CReportPE>(&db, nullptr);
        CREPage* card = doc->currentPage;
        card->setPageSize(QSizeF(600, 400));
        place(card, CREPageItem::ItDataField, QStringLiteral("notes"), QRectF(10, 10, 580, 380));
        card->recordIndex = 0;
        card->prefillData();
    }

    double drawSeconds(QImage& canvas) {
        CDrawMode mode = cardMode(&db);
        QElapsedTimer timer;
        timer.start();
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        doc->currentPage->draw(&p, QRectF(0, 0, 300, 200), &mode, doc->style.get(), true, false);
        return secondsOf(timer);
    }
};

void BM_LongValue(benchmark::State& state) {
    LongValueCard shortCard(300);
    LongValueCard longCard(4000);
    QImage canvas(300, 200, QImage::Format_ARGB32);
    double shortSeconds = 0;
    double longSeconds = 0;
    for (auto _ : state) {
        shortSeconds += shortCard.drawSeconds(canvas);
        longSeconds += longCard.drawSeconds(canvas);
    }
    const double n = double(state.iterations());
    state.counters["short_us"] = shortSeconds / n * 1e6;
    state.counters["long_us"] = longSeconds / n * 1e6;
    state.counters["ratio"] = longSeconds / shortSeconds;
}
BENCHMARK(BM_LongValue)->Unit(benchmark::kMicrosecond);

// A page of 200 items in rows of ten: data fields, captions and, every
// twentieth, a barcode (EAN-13 and QR Code in turn).
void fillDesignPage(CREPage* page) {
    const char* const fields[] = {"title", "country", "series", "code", "notes", "price"};
    for (int i = 0; i < 200; ++i) {
        const QRectF box((i % 10) * 84 + 2, (i / 10) * 59 + 2, 80, 55);
        if (i % 20 == 0) {
            CREPageItem* code = place(page, CREPageItem::ItBarcode, QString(), box);
            code->isFreeText = true;
            code->text = QStringLiteral("4006381333931");
            code->barcodeKind = (i / 20) % 2 == 0 ? 5 : 0;
        } else if (i % 3 == 0) {
            place(page, CREPageItem::ItLabel, QStringLiteral("#date"), box);
        } else {
            place(page, CREPageItem::ItDataField, QString::fromLatin1(fields[i % 6]), box);
        }
    }
    page->recordIndex = 0;
    page->prefillData();
}

void BM_DesignerRepaint(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QString error;
    const QString path = bench::databasePath(1000, &error);
    bench::OpenDatabase open;
    if (path.isEmpty() || !open.open(path)) {
        state.SkipWithError(path.isEmpty() ? qPrintable(error) : "the benchmark database does not load");
        return;
    }
    CReportPE editor(open.db.get(), open.settings.get());
    editor.resize(1000, 700);
    fillDesignPage(editor.currentPage);
    QImage canvas(editor.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    editor.viewport()->render(&canvas); // the first paint makes the barcode images
    for (auto _ : state) {
        editor.viewport()->render(&canvas);
    }
    state.counters["items"] = double(editor.currentPage->items.size());
    state.counters["repaints_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DesignerRepaint)->Unit(benchmark::kMillisecond);

// Seconds from creating the designer to its first paint.
double openDesigner(CDataFile* db, CAppSettings* settings) {
    QElapsedTimer timer;
    timer.start();
    {
        CReportCreatorWin win(db, settings, nullptr, 0);
        win.creator->init();
        win.show();
        QCoreApplication::processEvents();
        win.grab();
        win.hide();
    }
    return secondsOf(timer);
}

void BM_DesignerOpen(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QString error;
    const QString largePath = bench::databasePath(100000, &error);
    const QString smallPath = largePath.isEmpty() ? QString() : bench::databasePath(10, &error);
    bench::OpenDatabase large;
    bench::OpenDatabase small;
    if (smallPath.isEmpty() || !large.open(largePath) || !small.open(smallPath)) {
        state.SkipWithError(smallPath.isEmpty() ? qPrintable(error) : "a benchmark database does not load");
        return;
    }
    double largeSeconds = 0;
    double smallSeconds = 0;
    for (auto _ : state) {
        smallSeconds += openDesigner(small.db.get(), small.settings.get());
        largeSeconds += openDesigner(large.db.get(), large.settings.get());
    }
    const double n = double(state.iterations());
    state.counters["records_100000_ms"] = largeSeconds / n * 1e3;
    state.counters["records_10_ms"] = smallSeconds / n * 1e3;
    state.counters["ratio"] = largeSeconds / smallSeconds;
}
BENCHMARK(BM_DesignerOpen)->Iterations(5)->Unit(benchmark::kSecond);

} // namespace bench_reports
