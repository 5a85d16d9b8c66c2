// The plain text of hostile and ordinary HTML (the script host converts
// replies as large as a page fetch, 16 MB, on the main thread). Each case
// prints its size in MB; target: every case well under a second, whichever
// reader takes it (the rich-text document within its bounds, the linear
// reader beyond them).
#include "widgets/InertText.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

constexpr int kPage = 16 * 1024 * 1024;

QString nested(const QString& open, const QString& close, int depth) {
    return open.repeated(depth) + close.repeated(depth);
}

// Named cases: beyond the document's bounds first, then the worst shapes
// still within them, then spellings that the document nests deeply or reads
// slowly, and the worst shapes within its bounds as they are now.
const std::vector<std::pair<const char*, QString>>& cases() {
    static const std::vector<std::pair<const char*, QString>> all = [] {
        const int divs = kPage / 16;
        const QString deep64 = nested("<div>Sand ", "</div>", 64);
        const QString paragraph = "<p>Sand <b>dune</b> &amp; spice</p>";
        const QString head = "<html><head><title>Shop</title><meta charset=\"utf-8\">";
        const QString mono = "<tt>Sand</tt> ";
        const QString pictures = QString("<img src=\"a.png\"> Sand ").repeated(100);
        return std::vector<std::pair<const char*, QString>>{
            {"16 MB of nested blocks", nested("<div>", "</div>", divs)},
            {"40 nested tables", nested("<table border=1 width=\"100%\"><tr><td>Sand", "</td></tr></table>", 40)},
            {"16 MB of paragraphs", paragraph.repeated(kPage / paragraph.size())},
            {"16 MB of tags left open", QString("<b><i>Sand ").repeated(kPage / 11)},
            {"26,000 cells in a row", "<table><tr>" + QString("<td>Sand</td>").repeated(26000) + "</tr></table>"},
            {"128 KB nested 64 deep", deep64.repeated(128 * 1024 / deep64.size())},
            {"64 nested tables", nested("<table><tr><td>Sand", "</td></tr></table>", 64)},
            {"1,000 cells in a row", "<table><tr>" + QString("<td>Sand</td>").repeated(1000) + "</tr></table>"},
            {"a cell spanning 1,000 rows", "<table><tr><td rowspan=1000>Sand</td></tr></table>"},
            {"128 KB of paragraphs", paragraph.repeated(128 * 1024 / paragraph.size())},
            {"< div> x 21,000 (126 KB)", QString("< div>").repeated(21000)},
            {"<ul><li></i> x 10,000 (120 KB)", QString("<ul><li></i>").repeated(10000)},
            {"<div></i> x 14,000 (126 KB)", QString("<div></i>").repeated(14000)},
            {"<img> x 20,000 (100 KB)", QString("<img>").repeated(20000)},
            {"176 KB page without </head>", head + QString("<p>Sand 0000 dune</p>\n").repeated(8000)},
            {"16 KB nested 64 deep", deep64.repeated(16 * 1024 / deep64.size())},
            {"16 KB of monospaced text", mono.repeated(16 * 1024 / mono.size())},
            {"100 pictures", pictures},
            {"16 KB of paragraphs", paragraph.repeated(16 * 1024 / paragraph.size())},
            {"1,365 p rules, 2,700 paragraphs", "<style>" + QString("p{a:b}").repeated(1365) + "</style>" +
                                                     QString("<p>").repeated(2700)},
            {"1,000 * * rules, 17 runs 60 deep", "<style>" + QString("* *{a:b}").repeated(1000) + "</style>" +
                                                    nested("<b>Sand", "</b>", 60).repeated(17)},
            {"600 * rules, 1,100 <i>", "<style>" + QString("*{color:red}").repeated(600) + "</style>" +
                                           QString("<i>").repeated(1100)},
        };
    }();
    return all;
}

void BM_PlainTextOfHtml(benchmark::State& state) {
    const auto& [name, html] = cases().at(size_t(state.range(0)));
    qint64 chars = 0;
    for (auto _ : state) {
        chars += InertText::plainTextOfHtml(html).size();
    }
    benchmark::DoNotOptimize(chars);
    state.SetLabel(name);
    state.counters["MB"] = html.size() * 2 / 1e6;
}

} // namespace

BENCHMARK(BM_PlainTextOfHtml)->DenseRange(0, int(cases().size()) - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
