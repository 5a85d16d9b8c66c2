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
#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "reports/CDrawMode.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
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

namespace {

const QString kBenchName = QStringLiteral("Bench100000.hx");

QString benchDatabase(QString* error) {
    const QString bin = QCoreApplication::applicationDirPath();
    const QString folder = QDir::cleanPath(bin + QStringLiteral("/../bench/data"));
    const QString path = folder + QLatin1Char('/') + kBenchName;
    if (QFileInfo::exists(path)) {
        return path;
    }
    QProcess maker;
    maker.start(QDir::cleanPath(bin + QStringLiteral("/../tools/hx_samplemaker")),
                {QStringLiteral("bench"), folder, QStringLiteral("100000")});
    if (!maker.waitForFinished(600000) || maker.exitCode() != 0 || !QFileInfo::exists(path)) {
        *error = QStringLiteral("no %1: build the hx_bench_database target").arg(path);
        return QString();
    }
    return path;
}

struct OpenDatabase {
    std::unique_ptr<CAppSettings> settings = std::make_unique<CAppSettings>();
    std::unique_ptr<CStorage> storage = std::make_unique<CStorage>(nullptr, CStorageSettings());
    std::unique_ptr<CDataFile> db = std::make_unique<CDataFile>(storage.get(), settings.get(), false);

    bool open(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        QDataStream in(&file);
        const QFileInfo info(path);
        return db->load(in, info.absolutePath() + QLatin1Char('/'), info.fileName(), nullptr) == 0;
    }
};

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

double secondsOf(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_CardPages(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QString error;
    const QString path = benchDatabase(&error);
    OpenDatabase open;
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

} // namespace
