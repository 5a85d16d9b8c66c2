// Feeds arbitrary bytes as an XML reply (of the product service or the
// catalogue proxy) to the parsers' XML reader, with a step script that
// collects every element's text, in list and in detail mode. A damaged reply
// must end at its error, never crash or hang.
#include "online/XmlSaxHandler.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {
// Kept for the whole run and never destroyed (see fuzz_load.cpp).
QCoreApplication* app = nullptr;
XmlSaxHandler* handler = nullptr;

void quietXml(QtMsgType, const QMessageLogContext&, const QString&) {}

const char* kCollect = "var n = PTools.nameXml(0);"
                       "if (PTools.currentData.trim() != '') PTools.addData(n, PTools.attrXmlValue(0, 'id') + PTools.currentData);";
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qInstallMessageHandler(quietXml);
    app = new QCoreApplication(*argc, *argv);
    handler = new XmlSaxHandler;
    scriptStruct set;
    set.name = QStringLiteral("Fuzz set");
    set.version = QStringLiteral("1");
    set.fileName = QStringLiteral("fuzz.prb");
    set.parsers.append({QStringLiteral("ParserXml"), {QString::fromLatin1(kCollect), QString::fromLatin1(kCollect)}});
    handler->setScript(set, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), int(size));
    handler->setData(body, REQUEST_LIST);
    handler->setData(body, REQUEST_DETAIL);
    return 0;
}
