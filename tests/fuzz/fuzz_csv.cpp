// Feeds arbitrary bytes to the CSV reader and the row conversion. A damaged
// or foreign file must give rows or nothing, never a crash or a hang.
#include "database/CDataFile.h"
#include "reports/CsvReader.h"
#include "reports/CsvRowConverter.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

namespace {
// Kept for the whole run; never destroyed (see fuzz_load.cpp).
QGuiApplication* app = nullptr;
CDataFile* database = nullptr;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void addField(CDataFile::EntryTypes type, const char* id) {
    CDataFile::sdtype def;
    def.type = type;
    def.fieldId = QString::fromLatin1(id);
    def.values = QStringList{QStringLiteral("red"), QStringLiteral("blue")};
    database->doc.docHeader.append(def);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    app = new QGuiApplication(*argc, *argv);
    database = new CDataFile(nullptr, nullptr, false);
    database->doc.docType = 100;
    const struct {
        CDataFile::EntryTypes type;
        const char* id;
    } fields[] = {{CDataFile::etString, "s"},    {CDataFile::etNumber, "n"},   {CDataFile::etInteger, "i"},
                  {CDataFile::etDate, "d"},      {CDataFile::etTags, "t"},     {CDataFile::etRating, "r"},
                  {CDataFile::etLocation, "l"},  {CDataFile::etTime, "h"},     {CDataFile::etAuthors, "a"},
                  {CDataFile::etImageList, "p"}, {CDataFile::etIcon, "c"},     {CDataFile::etCategory, "k"}};
    for (const auto& f : fields) {
        addField(f.type, f.id);
    }
    database->construcDataLine(database->doc.defaultLine);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    const QChar delimiter = Csv::detectDelimiter(bytes);
    const Csv::Table table = Csv::split(Csv::decode(bytes, QStringLiteral("UTF-8")), delimiter);
    const QList<int> map = Csv::columnMap(*database, table.header);
    // No image store: picture cells are read but nothing is stored.
    Csv::RowConverter converter(database, nullptr, QStringLiteral("/nonexistent/"));
    for (const QStringList& row : table.rows) {
        delete converter.convert(row, map);
    }
    database->doc.persons.clear();
    return 0;
}
