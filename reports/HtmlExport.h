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

class QObject;

namespace hxplatform {
class BackgroundFile;
class DiskWriter;
} // namespace hxplatform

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
//
// The item pages, the thumbnails and the pictures are handed to the writer
// aside and written there without a flush each; settle() waits for them and
// puts the whole export on the disk at once, and only then does
// writeIndex() place the index page, so an index always names pages that
// are whole on the disk.
class HtmlExportRun {
public:
    // None is owned; the folder is the export folder as chosen. writer: the
    // one that writes the run's files, the program's own when null.
    HtmlExportRun(CDataGridView* grid, CDataFile* db, CStorage* storage, const QString& folder,
                  hxplatform::DiskWriter* writer = nullptr);
    // Cancels the writes not yet made.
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
    // disk, the event loop turning meanwhile; false when unwritten. Called
    // after settle().
    bool writeIndex();
    // Prepares the item-page template once.
    void prepareTemplate(CItemPreview* preview);
    // Hands the page of a grid row to the writer: 1 handed, 0 the row names
    // no record (nothing written), -1 a write of the run has failed so far. When
    // the writer is far behind, the event loop turns once first: the
    // caller looks for a Stop after each call.
    int writeItemPage(int row);
    // Waits, the event loop turning, until every file handed so far is
    // written (or failed: failed() tells), then flushes the export to disk
    // at once: 1 done, 0 keepGoing said no (a Stop) meanwhile, -1 the flush
    // failed.
    int settle(const std::function<bool()>& keepGoing);
    // Whether a write of the run has failed.
    bool failed() const { return m_failed; }
    // What the writer may lag behind the files handed to it.
    static constexpr qint64 kAheadBytes = qint64(16) << 20;
    // Cancels the writes not yet made, then removes what this run wrote and
    // the folders it created (by the writer, the event loop turning); files
    // and folders that were there before stay. A run of many items leaves tens
    // of thousands of files: `paced`, when given, is called after every few
    // hundred of them or every few milliseconds, whichever comes first, with
    // how many are gone and how many there are (the last call with both
    // equal), so the caller can keep its window drawn.
    void rollback(const std::function<void(int removed, int total)>& paced = {});

    // Files removed at most between two calls of rollback's `paced`, and
    // the milliseconds after which it is called however few went.
    static constexpr int kRollbackPace = 256;
    static constexpr int kRollbackPaceMs = 15;

    // Removes one file of the run on a rollback, true when it went; the
    // writer's removal unless set (tests stand a slow disk in for it, and
    // the files are then removed here).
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
    // Hands a file of the run to the writer.
    void writeAside(const QString& path, const QByteArray& bytes);
    // Turns the event loop until no write of the run is outstanding.
    void awaitWrites();
    void removeHere(const QSet<QString>& written, const std::function<void(int, int)>& turn);
    void removeByWriter(const QSet<QString>& written, const std::function<void(int, int)>& turn);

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
    hxplatform::DiskWriter* m_writer = nullptr;
    std::unique_ptr<QObject> m_context; // the writer's answers die with it
    QSet<quint64> m_outstanding;        // the writer's jobs not yet answered
    bool m_failed = false;
    RemoveFunction m_remove;
};

} // namespace hxreports
