// Feeds arbitrary bytes as the add-on server's parser list and template
// list. Whatever the list holds, every path the download would write (a
// template page, its asset folder, a safe asset in it) must lie inside the
// templates folder; a record that breaks that is a finding.
#include "online/AddOnList.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {
// Kept for the whole run and never destroyed (see fuzz_load.cpp).
QCoreApplication* app = nullptr;
const QString kTemplates = QStringLiteral("/tmp/hx-fuzz-addons/templates/");

void requireInside(const QString& path) {
    if (!addons::liesInside(kTemplates, path)) {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    app = new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), int(size));
    addons::ParserListHead head;
    addons::readParserListHead(body, &head);
    for (const addons::TemplateEntry& entry : addons::readTemplateList(body)) {
        if (!addons::isSafeName(entry.fileName) || !addons::isSafeName(entry.folderName())) {
            std::abort();
        }
        requireInside(kTemplates + entry.fileName);
        const QString folder = kTemplates + entry.folderName() + QLatin1Char('/');
        requireInside(folder);
        for (const QString& asset : entry.assets) {
            if (addons::isSafeName(asset) && !addons::liesInside(folder, folder + asset)) {
                std::abort();
            }
        }
    }
    return 0;
}
