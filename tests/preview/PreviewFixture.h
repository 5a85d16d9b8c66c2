/*
 * Builds a small CDataFile in memory, field by field and record by record, beside an image store
 * that maps image ids to file names in one folder. Add the fields first: addField gives back the
 * column number that setText and id take, and addRecord prepares a record from the database as it
 * stands at that moment. layoutOfAllFields then reads the same header to make a layout that
 * matches it. The store reaches the database as a plain pointer, so a test can keep its own store
 * and look at the calls it has recorded.
 */
#pragma once
// A small in-memory database with an image store that names files in a
// folder of the test, for the preview tests.

#include "database/CDataFile.h"
#include "database/IImageStore.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <memory>

namespace previewtest {

// Image files "img<id>.jpg" and thumbnails "thumb<id>.jpg" in one folder.
class FolderImageStore : public IImageStore {
public:
    // The folder is joined to the file names as it stands, so it must end with a slash: "db/"
    // gives "db/img1.jpg", while "db" would give "dbimg1.jpg".
    explicit FolderImageStore(QString folder) : m_folder(std::move(folder)) {}

    void setDocFolder(const QString& folder) override { m_folder = folder; }
    QString getDocFolder() const override { return m_folder; }
    void setCacheFolder(const QString&) override {}
    QString getCacheFolder() const override { return m_folder; }
    void setThumbsPerRecord(int) override {}
    void setPreviewQuality(int) override {}
    void setTitleField(int) override {}
    void setMaxImageSize(const QSize&) override {}
    void Clear() override {}
    void clearThumbImage() override {}
    void syncThumbsFolderImage(CProgressDialog*) override {}
    // Stands in for the real thumbnail work: it notes the call, then writes an 8 x 8 JPG under
    // each image's thumbnail name. The pixels are never filled, so a test can count on the size of
    // the picture but not on its colours.
    void loadThumbIcon(int recordIndex, QList<QImage>, qint64, QList<idNameImg> images, bool, bool,
                       int taskIndex) override {
        rebuilds << recordIndex;
        taskIndexes << taskIndex;
        for (const idNameImg& image : images) {
            QImage(8, 8, QImage::Format_RGB32).save(getNamePreviewbyID(image.id, false), "JPG");
        }
    }
    QString getNamebyID(int id, bool folderOnly) override {
        return folderOnly ? m_folder : m_folder + QStringLiteral("img%1.jpg").arg(id);
    }
    idNameImg addImage(const QString&) override { return {-1, QString()}; }
    QString getNamePreviewbyID(int id, bool folderOnly) override {
        return folderOnly ? m_folder : m_folder + QStringLiteral("thumb%1.jpg").arg(id);
    }
    QString getNamebyPreview(const QString&) override { return QString(); }

    // Both lists grow by one entry per loadThumbIcon call, so the same position in each belongs to
    // the same call.
    QList<int> rebuilds;
    QList<int> taskIndexes;

private:
    QString m_folder;
};

class PreviewFixture {
public:
    explicit PreviewFixture(IImageStore* store = nullptr)
        : df(std::make_unique<CDataFile>(store, nullptr, false)) {
        df->setCFileName(QStringLiteral("Coins.hx"));
        df->setCFilePath(QStringLiteral("/data/my coins"));
    }

    // Returns the new field's column number, 0 for the first field and 1 for the second. An empty
    // caption falls back to the id. Records already added are not touched here.
    int addField(CDataFile::EntryTypes type, const QString& id, const QString& caption = QString(),
                 const QStringList& values = {}) {
        CDataFile::sdtype def;
        def.type = type;
        def.fieldId = id;
        def.caption = caption.isEmpty() ? id : caption;
        def.values = values;
        df->doc.docHeader.append(def);
        return df->doc.docHeader.size() - 1;
    }

    CDataFile::slinedata* addRecord() {
        auto* record = new CDataFile::slinedata;
        // The database prepares the record before it joins the list; the caller gets the same
        // object that the list holds, not a copy.
        df->construcDataLine(record);
        df->doc.records.append(record);
        return record;
    }

    QString id(int n) const { return df->doc.docHeader.at(n).fieldId; }

    void setText(CDataFile::slinedata* record, int n, const QString& text) {
        // The header's type picks the setter, so n must be an existing column; at() does not
        // accept others.
        const auto type = CDataFile::EntryTypes(df->doc.docHeader.at(n).type);
        if (type == CDataFile::etCategory) {
            record->setCategoryStringValue(n, text, id(n));
        } else if (type == CDataFile::etFixedCategory) {
            record->setFixedCategoryStringValue(n, text, id(n));
        } else {
            record->setStringValue(n, text, type, id(n));
            record->setTextValueNoModified(n, text, type, id(n));
        }
    }

    // A field record with a 12-point Arial title and value in black.
    static CDataFile::sLayoutField layoutField(int area, const QString& fieldId) {
        CDataFile::sLayoutField field;
        field.section = area;
        field.fieldId = fieldId;
        field.titleColor = Qt::black;
        field.valueColor = Qt::black;
        field.titleFont = QFont(QStringLiteral("Arial"), 12);
        field.valueFont = QFont(QStringLiteral("Arial"), 12);
        field.align = QStringLiteral("left");
        return field;
    }

    // A layout with one value-and-title record per field, all in `area`.
    CDataFile::layoutType layoutOfAllFields(int area = 0) const {
        CDataFile::layoutType layout;
        layout.name = QStringLiteral("Default");
        // Follows the header's order and takes only the fields added so far, so call it after the
        // last addField.
        for (const CDataFile::sdtype& def : df->doc.docHeader) {
            CDataFile::sLayoutField field = layoutField(area, def.fieldId);
            field.imageNamePos = QStringLiteral("bottom");
            layout.fields << field;
        }
        return layout;
    }

    std::unique_ptr<CDataFile> df;
};

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A file that can't be opened or takes only part of the bytes gives false; earlier content is
    // replaced.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace previewtest
