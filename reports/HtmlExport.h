#pragma once
// The browsable HTML export: an index page with one table row per item and
// one page per item made from the preview's current layout, in a folder that
// refers only to files inside it.
//
// Outside text (record values, captions, header texts, the database name,
// image names) is HTML-escaped before it enters a page; stars, "&nbsp;",
// "<br />" and links are added after, link targets as escaped attributes.

#include "database/CDataFile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class CDataGridView;
class CItemPreview;
class CStorage;
class IImageStore;

namespace Csv {
class ImageCopier;
}

namespace hxplatform {
class BackgroundFile;
}

namespace hxreports {

// Prepares the preview's current template for item pages in `folder`: for a
// layout other than "default" its resource folder is copied into
// folder/items/<layout name without ".html"> and the template's absolute
// references to it become relative. A layout name that is not a plain file
// name keeps its references absolute and copies nothing.
QString genExportTemplate(CItemPreview* preview, CDataFile* db, const QString& folder);
// The same on a template text, with the local data folder given.
QString genExportTemplate(const QString& pageTemplate, CDataFile* db, const QString& folder,
                          const QString& localDataPath);

// The page of one record: the template's "%%%" markers filled with the
// record's values; the record's images are copied into folder/items/images.
QString genExportItemHTML(const QString& pageTemplate, CDataFile* db, CDataFile::slinedata* ld,
                          const QString& folder);
// The same with the copier of a whole export run (pictures copied once).
QString genExportItemHTML(const QString& pageTemplate, CDataFile* db, CDataFile::slinedata* ld,
                          Csv::ImageCopier& images);

// One run of the export into a folder; the command drives it step by step.
class HtmlExportRun {
public:
    // None is owned; the folder is the export folder as chosen.
    HtmlExportRun(CDataGridView* grid, CDataFile* db, CStorage* storage, const QString& folder);
    ~HtmlExportRun();

    // Creates the export folder, "items" and "items/images" and notes the
    // pictures already there; nothing else of the folder is looked at.
    // False when a folder could not be made.
    bool prepareFolders();
    // Starts the index page and writes the no-image picture.
    void beginIndex();
    // Appends the index row of a grid row (writing its thumbnails). The
    // page goes to a temporary file beside "index.html" as it grows, written
    // by a thread of its own.
    void addIndexRow(int row);
    // Ends the index page and puts it in place as "index.html" once it is on
    // disk, the event loop turning meanwhile; false when unwritten.
    bool writeIndex();
    // Prepares the item-page template once.
    void prepareTemplate(CItemPreview* preview);
    // Writes the page of a grid row: 1 written, 0 the row names no record
    // (nothing written), -1 the write failed.
    int writeItemPage(int row);
    // Removes what this run wrote and the folders it created; files and
    // folders that were there before stay. A run of many items leaves tens
    // of thousands of files: `paced`, when given, is called after every few
    // hundred of them or every few milliseconds, whichever comes first, with
    // how many are gone and how many there are (the last call with both
    // equal), so the caller can keep its window drawn.
    void rollback(const std::function<void(int removed, int total)>& paced = {});

    // Files removed at most between two calls of rollback's `paced`, and
    // the milliseconds after which it is called however few went.
    static constexpr int kRollbackPace = 256;
    static constexpr int kRollbackPaceMs = 15;

    // Removes one file of the run on a rollback, true when it went;
    // QFile::remove unless set (tests stand a slow disk in for it).
    using RemoveFunction = std::function<bool(const QString& path)>;
    void setRemoveFunction(RemoveFunction f) { m_remove = std::move(f); }

private:
    QString thumbCell(int row);
    // Called before a file of the run is written: a file already there that
    // the run did not write stays on a rollback.
    void noteBeforeWrite(const QString& path);
    void noteWritten(const QString& path);
    // Moves the index text gathered so far into its temporary file.
    void flushIndex();

    CDataGridView* m_grid = nullptr;
    CDataFile* m_db = nullptr;
    CStorage* m_storage = nullptr;
    QString m_folder;
    QString m_index; // the part of the index page not yet in its file
    std::unique_ptr<hxplatform::BackgroundFile> m_indexFile;
    bool m_indexFailed = false;
    QString m_template;
    QList<int> m_columns;
    int m_thumbColumn = -1;
    QSet<QString> m_before;  // files the run writes to that were there before it
    QSet<QString> m_written; // files this run wrote that were not there before
    QStringList m_madeFolders;
    std::unique_ptr<Csv::ImageCopier> m_images;
    RemoveFunction m_remove;
};

} // namespace hxreports
