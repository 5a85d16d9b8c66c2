// Feeds arbitrary bytes to the database file reader. A damaged file must
// give an error result, never a crash, a hang or an unbounded allocation.
#include "database/CDataFile.h"

#include <QBuffer>
#include <QDataStream>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

namespace {
// Set up once and kept for the whole run; never destroyed, so that no
// exit-time clean-up of Qt's platform objects shows up as a leak.
QGuiApplication* app = nullptr;
CDataFile* database = nullptr;
CDataFile* headerOnly = nullptr;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    // Icons and pixmaps in the file need a GUI application object.
    app = new QGuiApplication(*argc, *argv);
    database = new CDataFile(nullptr, nullptr, false);
    headerOnly = new CDataFile(nullptr, nullptr, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    for (CDataFile* target : {database, headerOnly}) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        target->load(stream, QString(), QString(), nullptr);
    }
    return 0;
}
