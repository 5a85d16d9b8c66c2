// Feeds arbitrary bytes, read as UTF-8, to the conversion of HTML into plain
// text that look-up values, replies and imported texts go through. Every
// input must convert within a second of the processor's time (the thread's
// own, so a busy machine does not count), in bounded memory (the fuzzer's
// memory limit).
#include "widgets/InertText.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
// Kept for the whole run and never destroyed (see fuzz_load.cpp).
QApplication* app = nullptr;

void quietHtml(QtMsgType, const QMessageLogContext&, const QString&) {}

constexpr double kLimitMs = 1000;

double threadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietHtml);
    // Qt's text document lays out with fonts: it needs a GUI application.
    app = new QApplication(*argc, *argv);
    // The first document loads the font database: not the input's cost.
    InertText::plainTextOfHtml(QStringLiteral("<p><b>a</b> <tt>b</tt></p>"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const double start = threadMs();
    const QString text = InertText::plainTextOfHtml(html);
    const double elapsed = threadMs() - start;
    if (elapsed > kLimitMs) {
        std::fprintf(stderr, "%d characters took %.0f ms of processor time to convert\n", html.size(), elapsed);
        std::abort();
    }
    Q_UNUSED(text)
    return 0;
}
