// Feeds arbitrary bytes to the report file reader, then draws the first page
// of what it read. A damaged file must give an error result, never a crash,
// a hang or an unbounded allocation, and whatever loads must draw.
#include "reports/CDrawMode.h"
#include "reports/CREPage.h"
#include "reports/CReportPE.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

namespace {
// Set up once and kept for the whole run; never destroyed, so that no
// exit-time clean-up of Qt's platform objects shows up as a leak.
QApplication* app = nullptr;
CReportPE* document = nullptr;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    // The document is also the page editor, a widget.
    app = new QApplication(*argc, *argv);
    document = new CReportPE(nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer buffer;
    buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    if (document->load(stream) != 0) {
        return 0;
    }
    QImage canvas(64, 64, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    CDrawMode card;
    card.clipText = true;
    card.outputMode = true;
    card.showBoundaries = true;
    document->currentPage->recordIndex = -1;
    document->currentPage->draw(&painter, QRectF(0, 0, 64, 64), &card, document->style.get(), true, false);
    document->currentPage->draw(&painter, QRectF(0, 0, 64, 64), document->drawMode.get(), document->style.get(),
                                true, true);
    return 0;
}
