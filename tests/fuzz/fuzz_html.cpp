// Feeds arbitrary bytes, read as UTF-8, to the conversion of HTML into plain
// text that look-up values, replies and imported texts go through. Every
// input must convert within a second, in bounded memory (the fuzzer's
// memory limit).
#include "widgets/InertText.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
// Kept for the whole run and never destroyed (see fuzz_load.cpp).
QApplication* app = nullptr;

void quietHtml(QtMsgType, const QMessageLogContext&, const QString&) {}

constexpr qint64 kLimitMs = 1000;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietHtml);
    // Qt's text document lays out with fonts: it needs a GUI application.
    app = new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    QElapsedTimer clock;
    clock.start();
    const QString text = InertText::plainTextOfHtml(html);
    const qint64 elapsed = clock.elapsed();
    if (elapsed > kLimitMs) {
        std::fprintf(stderr, "%d characters took %lld ms to convert\n", html.size(), elapsed);
        std::abort();
    }
    Q_UNUSED(text)
    return 0;
}
