// Feeds arbitrary bytes to the database manager's header preview, which reads
// the name, icon and counts of every database it lists. A damaged file must be
// refused or read, never crash, hang or allocate without bound.
#include "database/CDataFile.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

namespace {
// Kept for the whole run and never destroyed (see fuzz_load.cpp).
QGuiApplication* app = nullptr;

void quietPreview(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietPreview);
    // The header's icon is a picture: decoding it needs a GUI application.
    app = new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    CDataFile::sDBFile info;
    CDataFile::loadDBPreview(QStringLiteral("/nonexistent/Fuzz.hx"), info, QString(), &bytes);
    return 0;
}
