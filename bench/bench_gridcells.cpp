// A screen of new grid text cells, as a search, a sort or a scroll paints
// them: plain values drawn with the painter against the same cells drawn
// through their rich-text labels. Each iteration paints 600 cells (30 rows
// of 20 columns) of texts not painted before, both ways; the ratio is the
// label drawing's time over the plain one.
#include "views/CGridDelegate.h"
#include "views/CellLabelCache.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_gridcells {

void BM_GridTextCells(benchmark::State& state) {
    QImage screen(1400, 900, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&screen);
    CellLabelCache labels;
    const QSize cell(120, 30);
    int round = 0;
    qint64 plainNs = 0;
    qint64 labelNs = 0;
    for (auto _ : state) {
        ++round;
        for (int pass = 0; pass < 2; ++pass) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < 600; ++i) {
                CGridDelegate::CellText text;
                text.text = QStringLiteral("Stamp %1 of set %2").arg(round * 1000 + i).arg(pass);
                text.search = text.text;
                text.font.setPixelSize(24);
                const QRect rect(QPoint((i % 20) * 70, (i / 20) * 30), cell);
                if (pass == 0) {
                    CGridDelegate::drawPlain(&painter, rect, text);
                } else {
                    CGridDelegate::drawLabel(&painter, rect, CGridDelegate::cellHtml(text), labels);
                }
            }
            (pass == 0 ? plainNs : labelNs) += timer.nsecsElapsed();
        }
    }
    const double iterations = double(state.iterations());
    state.counters["plain_us_per_cell"] = double(plainNs) / iterations / 600 / 1000;
    state.counters["label_us_per_cell"] = double(labelNs) / iterations / 600 / 1000;
    state.counters["label_over_plain"] = plainNs > 0 ? double(labelNs) / double(plainNs) : 0;
}
BENCHMARK(BM_GridTextCells)->Unit(benchmark::kMillisecond);

} // namespace bench_gridcells
