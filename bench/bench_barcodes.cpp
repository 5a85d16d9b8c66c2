// Encoding and drawing barcodes for a whole collection's labels: 100,000
// texts of 13 characters per kind (a 40-character text for QR Code), each
// encoded and rendered to its image. Counter: barcodes per second; the
// target is under 1 ms each.
#include "platform/CQR_Encode.h"
#include "reports/BarcodeEncoders.h"
#include "reports/BarcodeSymbols.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_barcodes {

// Each registered benchmark hands run a function that turns one text into an image, and a text
// length. run fetches a list of that length from texts and times the function over it. The lists
// are static and filled on the first request, so later benchmarks of the same length reuse them,
// and filling happens before the timed loop starts.
constexpr int kTexts = 100000;

// There are only two lists: 13 has its own and every other length shares the second. That one
// keeps the length it was first filled with, so a third length in the same process would get texts
// of the wrong size.
const std::vector<QByteArray>& texts(int length) {
    static std::vector<QByteArray> thirteen;
    static std::vector<QByteArray> forty;
    std::vector<QByteArray>& list = length == 13 ? thirteen : forty;
    if (list.empty()) {
        list.reserve(kTexts);
        for (int i = 0; i < kTexts; ++i) {
            // The number has 13 digits and still has 13 after adding 99,999, so at length 13 it
            // stays as it is. At length 40 it is followed by 27 sevens.
            list.push_back(QByteArray::number(qint64(4006381333931) + i).leftJustified(length, '7', true));
        }
    }
    return list;
}

QImage qrCode(const QByteArray& text) {
    CQR_Encode encoder;
    // A result of 1 is success; anything else gives a null image.
    if (encoder.EncodeData(0, 0, 1, -1, text.constData(), 0) != 1) {
        return QImage();
    }
    const int n = encoder.side();
    QImage image(n, n, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (encoder.isDark(x, y)) {
                image.setPixel(x, y, barcodeColor.rgb());
            }
        }
    }
    // Each module is one pixel until here. Fast transformation copies pixels without blending, so
    // a side of 29 becomes 290 with hard edges.
    return image.scaled(10 * n, 10 * n, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

using Kind = std::function<QImage(const QByteArray&)>;

// The encoder and renderer are template arguments, so one body serves every kind that draws from
// the pattern alone. The encoder must return 0 before the pattern is drawn.
template <int (*Encode)(const char*, QByteArray&), QImage (*Render)(const QByteArray&)>
QImage linear(const QByteArray& text) {
    QByteArray pattern;
    return Encode(text.constData(), pattern) == 0 ? Render(pattern) : QImage();
}

// This kind can't use linear because its renderer also takes the text.
QImage interleaved(const QByteArray& text) {
    QByteArray pattern;
    return Interleaved2of5(text.constData(), pattern) == 0
               ? barCodeToQimageInterleaved2of5(pattern, QString::fromLatin1(text))
               : QImage();
}

void run(benchmark::State& state, const Kind& kind, int length) {
    const std::vector<QByteArray>& list = texts(length);
    // The count indexes the list directly, so it must not exceed kTexts.
    const int count = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            benchmark::DoNotOptimize(kind(list[size_t(i)]));
        }
    }
    // Both counters use the same total: 100,000 barcodes in 50 seconds give 2,000 per second and,
    // inverted, 0.0005 seconds each.
    state.counters["barcodes/s"] =
        benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
    // Seconds per barcode.
    state.counters["s each"] = benchmark::Counter(double(count) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}


#define HX_BARCODE_BENCH(name, kind, length)                                                                        \
    static void BM_Barcode_##name(benchmark::State& state) { run(state, kind, length); }                            \
    BENCHMARK(BM_Barcode_##name)->Arg(kTexts)->Unit(benchmark::kMillisecond)->Iterations(1)

// The inner parentheses keep the comma between the template arguments from splitting the macro
// argument in two.
HX_BARCODE_BENCH(Codabar, (linear<Codabar, barCodeToQimageCodabar>), 13);
HX_BARCODE_BENCH(Code128, (linear<Code128b, barCodeToQimageCode128>), 13);
HX_BARCODE_BENCH(Code39, (linear<Code39, barCodeToQimageCode39>), 13);
HX_BARCODE_BENCH(Code93, (linear<Code93, barCodeToQimageCode93>), 13);
HX_BARCODE_BENCH(EAN13, (linear<EAN13, barEnaCodeToQimageEAN>), 13);
HX_BARCODE_BENCH(EAN8, (linear<EAN8, barEnaCodeToQimageEAN>), 13);
HX_BARCODE_BENCH(Interleaved2of5, interleaved, 13);
HX_BARCODE_BENCH(MSI, (linear<MSI, barEnaCodeToQimageUNA>), 13);
HX_BARCODE_BENCH(Postnet, (linear<Postnet, barEnaCodeToQimagePostNet>), 13);
HX_BARCODE_BENCH(UPCA, (linear<UPCa, barEnaCodeToQimageEAN>), 13);
HX_BARCODE_BENCH(QRCode40, qrCode, 40);

} // namespace bench_barcodes
