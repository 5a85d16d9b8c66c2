// Feeds arbitrary bytes as the add-on server's parser list and template
// list. Whatever the list holds, every path the download would write (a
// template page, its asset folder, a safe asset in it) must lie inside the
// templates folder; a record that breaks that is a finding.
#include "online/AddOnList.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdint>
#include <cstdlib>

namespace {
// Kept for the whole run and never destroyed (see fuzz_load.cpp).
QCoreApplication* app = nullptr;
const QString kTemplates = QStringLiteral("/tmp/hx-fuzz-addons/templates/");

// The target's own rule, apart from the list reader's checks: once cleaned,
// the path is exactly one component below the folder.
void requireChildOf(const QString& folder, const QString& path) {
    const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(root) || clean.size() == root.size() || clean.indexOf(QLatin1Char('/'), root.size()) >= 0) {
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
        requireChildOf(kTemplates, kTemplates + entry.fileName);
        const QString folder = kTemplates + entry.folderName() + QLatin1Char('/');
        requireChildOf(kTemplates, folder);
        // The download writes the assets the list reader calls safe; each
        // of those must land in the template's folder.
        for (const QString& asset : entry.assets) {
            if (addons::isSafeName(asset)) {
                requireChildOf(folder, folder + asset);
            }
        }
    }
    return 0;
}
