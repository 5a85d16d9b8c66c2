/*
 * Sets up the data the CSV tests work on, all below one temporary directory. The fixture
 * constructor makes the image folder, hands the image store to a CDataFile by raw pointer, appends
 * one header per field and then builds the default line. Records added later start as copies of
 * that line, so a change to the headers after construction does not reach it by itself. The image
 * store keeps its pictures as real files and numbers new ones from a counter, while its thumbnail
 * and cache operations do nothing.
 */
#pragma once
// A small database with one field of each type the CSV files carry, and an
// image store whose pictures are files in a temporary folder.

#include "database/CDataFile.h"
#include "database/IImageStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class FolderImageStore : public IImageStore {
public:
    explicit FolderImageStore(QString folder) : folder(std::move(folder)) {}
    void setDocFolder(const QString& f) override { folder = f; }
    QString getDocFolder() const override { return folder; }
    void setCacheFolder(const QString&) override {}
    QString getCacheFolder() const override { return folder + QStringLiteral("cache/"); }
    void setThumbsPerRecord(int) override {}
    void setPreviewQuality(int) override {}
    void setTitleField(int) override {}
    void setMaxImageSize(const QSize&) override {}
    void Clear() override {}
    void clearThumbImage() override {}
    void syncThumbsFolderImage(CProgressDialog*) override {}
    void loadThumbIcon(int, QList<QImage>, qint64, QList<idNameImg>, bool, bool, int) override {}
    QString getNamebyID(int id, bool folderOnly) override {
        // The name is appended directly, so the folder has to end in a slash. The id becomes eight
        // hex digits: 100 gives img00000064.jpg.
        return folderOnly ? folder : folder + QStringLiteral("img%1.jpg").arg(id, 8, 16, QLatin1Char('0'));
    }
    // Copies a readable picture in under the next id; files named "broken..."
    // fail as a damaged picture would.
    idNameImg addImage(const QString& path) override {
        // Noted before the checks, so the list also holds paths whose import fails.
        added.append(path);
        const QFileInfo info(path);
        // QFile::copy never overwrites, so a file already stored under the next id makes the
        // import fail too.
        if (!info.isFile() || info.fileName().startsWith(QLatin1String("broken")) ||
            !QFile::copy(path, getNamebyID(nextId, false))) {
            return idNameImg{-1, info.fileName()};
        }
        // The counter moves only on success; a failed import returns id -1 and leaves the number
        // for the next picture.
        return idNameImg{nextId++, info.fileName()};
    }
    QString getNamePreviewbyID(int, bool) override { return QString(); }
    QString getNamebyPreview(const QString&) override { return QString(); }

    // Writes a small picture file of the colour under `id`.
    void putImage(int id, Qt::GlobalColor colour) {
        // Does not touch the counter, so an id of 100 or more can occupy a name that addImage will
        // need.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(colour);
        image.save(getNamebyID(id, false), "JPG");
    }

    QString folder;
    int nextId = 100;
    QStringList added;
};

class CsvFixture {
public:
    // Field positions, in the database's order.
    enum Field { Title, Notes, Price, Count, Bought, Pictures, Country, Grade, Tags, Stars, Icon, Writers, Total,
                 // Each value doubles as an index into docHeader, so this order must match the
                 // table in the constructor, from Title at 0 to Code12 at 15.
                 Place, Hour, Code12 };

    explicit CsvFixture(int docType = 0) {
        images.reset(new FolderImageStore(dir.path() + QStringLiteral("/images/")));
        QDir().mkpath(images->folder);
        df = std::make_unique<CDataFile>(images.get(), nullptr, false);
        df->doc.docType = docType;
        const struct {
            CDataFile::EntryTypes type;
            const char* id;
            const char* caption;
        } fields[] = {
            {CDataFile::etString, "title", "Title"},      {CDataFile::etText, "notes", "Notes \"quoted\""},
            {CDataFile::etNumber, "price", "Price"},      {CDataFile::etInteger, "count", "Count"},
            {CDataFile::etDate, "bought", "Bought"},      {CDataFile::etImageList, "pictures", "Pictures"},
            {CDataFile::etCategory, "country", "Country"}, {CDataFile::etFixedCategory, "grade", "Grade"},
            {CDataFile::etTags, "tags", "Tags"},          {CDataFile::etRating, "stars", "Stars"},
            {CDataFile::etIcon, "icon", "Icon"},          {CDataFile::etAuthors, "writers", "Writers"},
            {CDataFile::etFormula, "total", "Total"},     {CDataFile::etLocation, "place", "Place"},
            {CDataFile::etTime, "hour", "Hour"},          {CDataFile::etType12, "code12", "Code 12"},
        };
        for (const auto& f : fields) {
            CDataFile::sdtype def;
            def.type = f.type;
            def.fieldId = QString::fromLatin1(f.id);
            def.caption = QString::fromUtf8(f.caption);
            df->doc.docHeader.append(def);
        }
        // Set after the loop because the entries must exist before they can be indexed.
        df->doc.docHeader[Tags].values = QStringList{QStringLiteral("red"), QStringLiteral("blue"),
                                                     QStringLiteral("green")};
        df->doc.docHeader[Total].values = QStringList{QStringLiteral("price * 2")};
        df->construcDataLine(df->doc.defaultLine);
    }

    QString id(int n) const { return df->doc.docHeader.at(n).fieldId; }
    // Only the path: the constructor creates images/ but not this folder.
    QString csvFolder() const { return dir.path() + QStringLiteral("/csv/"); }

    // The pointer returned is the one kept in the records list, so a test fills in the record in
    // place and must not delete it.
    CDataFile::slinedata* addRecord() {
        auto* record = new CDataFile::slinedata;
        df->construcDataLine(record);
        df->copyDataLine(df->doc.defaultLine, record, nullptr);
        df->doc.records.append(record);
        return record;
    }

    // Members are destroyed in reverse order: the CDataFile goes first, while the store it points
    // to and the folder still exist.
    QTemporaryDir dir;
    std::unique_ptr<FolderImageStore> images;
    std::unique_ptr<CDataFile> df;
};
