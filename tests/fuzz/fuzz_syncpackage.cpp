// libFuzzer target: the sync package reader, fed in pieces whose size the
// input's length chooses (so the seeds stay whole packages). Whatever the bytes, nothing may be written
// outside the working folder and no field may claim memory without end.
#include "sync/SyncPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir root;
    if (size == 0) {
        return 0;
    }
    const QString work = root.path() + QStringLiteral("/work");
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const int piece = 1 + int(size % 61);
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    syncpackage::Reader reader;
    reader.reset(false);
    reader.setTarget(work, QStringLiteral("db"));
    for (int at = 0; at < bytes.size(); at += piece) {
        if (reader.feed(bytes.mid(at, piece)) != syncpackage::Reader::NeedMore) {
            break;
        }
    }
    // Everything the reader wrote lies in the working folder.
    const QStringList outside = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (outside != QStringList{QStringLiteral("work")}) {
        abort();
    }
    return 0;
}
