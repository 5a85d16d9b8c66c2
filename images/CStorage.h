#pragma once

#include "database/IImageStore.h"
#include "images/CCashThumbImages.h"
#include "images/CStorageSettings.h"

#include <QCache>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>

class CAppSettings;
class CDataFile;
class QThreadPool;
class QWidget;

// Arguments of one pool task that builds the thumbnail cache files of a record.
struct LoadThumbIconArgs {
    int recordIndex = -1;
    QList<QImage> thumbs;     // not used
    qint64 iconUid = 0;       // not used
    QList<idNameImg> images;  // the record's images
    int taskIndex = 0;        // position of the task in its batch
};

// The image store of the open database: the image files beside the database
// ("img" + id as 8 hex digits + ".jpg" in the image folder), their thumbnail
// cache files (one per image in the cache folder), the record-to-cache-file
// table and the in-memory thumbnail cache.
//
// Imports, getImage, the memory cache and the maintenance calls run on the
// main thread. Pool tasks (loadThumbIconThread) only read the settings, read
// image files into images of their own, write cache files and change the
// record table under thumbMutex. Every call that clears or renumbers the
// tables first waits for the pool tasks this store started.
class CStorage : public QObject, public IImageStore {
    Q_OBJECT
public:
    CStorage(QObject* parent, CStorageSettings settings);
    ~CStorage() override;

    // The largest size a stored picture keeps (pictures from files are
    // decoded at most at this size); invalid when any size is kept.
    QSize storedSizeLimit() const;

    // ---- image files ----

    // Path of the file of image `id` (whether or not it exists); with
    // `folderOnly` the image folder alone, whatever the id.
    QString getNamebyID(int id, bool folderOnly) override;
    // Finds the first free name pattern-base + 8 hex digits + "." + suffix in
    // the image folder, starting at `id` (and above every id an attached
    // database names, as remembered inside an id batch); stores the number
    // found into `id`. Empty when no id up to the int range is free.
    QString getUniqueNameID(const QString& pattern, int& id);
    // Copies an image file into the image folder under a new id, scaled down
    // to the maximum image size. The name is the file name of `path`; id -1
    // when the file is no image, the folder is not set or the write failed
    // (no file is left then). The file is written by the program's disk
    // writer; the call returns once it is in place, the window's events
    // running meanwhile with user input held. Window's thread only.
    idNameImg addImage(const QString& path) override;
    QString addImageRefusal() const override { return m_addImageRefusal; }
    // What a stored file is made with, copied out of the settings, so that a
    // stored form can be made on any thread while the settings may change.
    struct StoredFormat {
        QByteArray format = "JPG"; // the writer format (at most 31 characters)
        int quality = 100;
        QSize limit; // the largest size kept; invalid when any size is
    };
    StoredFormat storedFormat() const;
    // The bytes of a picture's stored file, by the rule addImage(path) keeps
    // a file's bytes by, for every add of a picture from a file decoded
    // elsewhere (the entry form's, an import's): `picture` is the file's
    // picture as decoded and as the caller scaled it, and is fitted within the
    // stored size; the file's own bytes are kept where they are that picture
    // already (the stored format, and the picture at the size the file's
    // header gives, so neither fitted nor scaled), else the picture is
    // encoded. `path` may be empty for a picture of no file. Empty when the
    // picture is null or cannot be encoded.
    static QByteArray storedForm(const StoredFormat& format, const QString& path, const QImage& picture);
    // A picture of the file at `path` that the caller had decoded (at most
    // at storedSizeLimit(), as an import has its pictures decoded in the
    // picture decoder) is stored in two steps, so that the window need not
    // wait while it is encoded: storedForm() makes the bytes of its stored
    // file (the file's own bytes where they are in the stored form
    // already, else the picture fitted and encoded as addImage(path) would
    // store it; empty when it cannot be encoded) and reads only the
    // settings, so it may run on any thread; addStoredForm() then stores
    // them under a new id, as addImage(path) does (written aside, returning
    // once in place), on the main thread.
    QByteArray storedForm(const QString& path, const QImage& decoded) const;
    idNameImg addStoredForm(const QString& path, const QByteArray& bytes);
    // addStoredForm() with the file written, flushed and renamed by the
    // program's one disk writer, so the window never waits on the disk: the
    // id is taken at once, and `done` is told on the window's thread once the
    // file is in place (the entry, named as addStoredForm() names it) or has
    // failed (id -1, addImageRefusal() says why), unless `context` is gone by
    // then; a file whose context went meanwhile is removed again. Stores
    // started one after another are in place in that order.
    // False when nothing was started (addImageRefusal() says why; `done` is
    // never told).
    using StoreDone = std::function<void(const idNameImg& entry)>;
    bool startStoredForm(const QString& path, const QByteArray& bytes, QObject* context, StoreDone done);
    // How many stores of startStoredForm() are not yet answered (or their
    // files, left by a context that went, not yet removed).
    int storesRunning() const { return m_storingIds.size(); }
    // Stores an image object likewise (written aside, returning once in
    // place); the name is `name`, or the id in decimal when `name` is empty.
    // Id -1 (empty name) for a null image or a failed write.
    idNameImg addImage(QImage* image, const QString& name);
    // The full-size image of `id`, or null; a photo tagged to be turned
    // (EXIF Orientation) is upright. The pointer is the store's work
    // image: valid until the next import or load; copy it to keep it. Images
    // read recently come from a memory cache while their files are unchanged
    // (card pages draw the same pictures over and over).
    QImage* getImage(int id) override;
    // Rewrites every "img*.jpg" file of `folder` that is larger than maxSize,
    // scaled to fit it, through a temporary file renamed over it. Shows a
    // progress window over `parent` when `settings` is given.
    static void limitationImageSize(QString folder, QSize maxSize, CAppSettings* settings, QWidget* parent);
    // Waits `ms` milliseconds while the event loop keeps running.
    static void pause(int ms);
    // Every image id the database's records, default values and persons refer
    // to (Image List entries, Icon values, person photos); -1 and 0 are left out.
    static QSet<int> imageIdsInUse(const CDataFile& database);

    // ---- thumbnail cache ----

    // Cache file path of image `id`: cache folder + "ij" + MD5 of the cache
    // folder and the image file's modification time + id as 16 hex digits.
    QString genNamebyID(int id, qint64 = 0) const;
    // With `folderOnly` the cache folder; otherwise the id's preview file if
    // one exists under an older, longer name, else genNamebyID(id).
    QString getNamePreviewbyID(int id, bool folderOnly) override;
    // Image file path that a cache file path belongs to (id from the last 16
    // characters of its base name; 0 when they are not hexadecimal).
    QString getNamebyPreview(const QString& previewPath) override;
    // Writes the thumbnails as JPEG streams into the cache file of `id`; an
    // empty list leaves an empty file. Nothing happens when the file cannot
    // be written.
    void saveThumbIcon(QList<QImage>& thumbs, qint64, int id);
    // Makes sure each image of the record has a valid cache file and records
    // the cache files of its first images under `recordIndex`. `taskIndex` is
    // -1 on the main thread.
    void loadThumbIcon(int recordIndex, QList<QImage> thumbs, qint64 iconUid, QList<idNameImg> images,
                       bool dropCached, bool checkOnly, int taskIndex) override;
    void beginThumbCheck() override;
    void endThumbCheck() override;
    // Entry point of a pool task.
    void loadThumbIconThread(LoadThumbIconArgs args);
    // Starts loadThumbIconThread in `pool` (the global pool when null) and
    // keeps the task so that waitForThumbTasks can await it.
    QFuture<void> startLoadThumbIconThread(const LoadThumbIconArgs& args, QThreadPool* pool = nullptr);
    // Waits for every pool task this store started.
    void waitForThumbTasks();
    // Whether a pool task this store started is still running.
    bool thumbTasksRunning();
    // The record's thumbnails, first image first, through the memory cache.
    QList<QImage> getThumbImage(int recordIndex);
    // Decodes the cache files of the records (indexes) whose thumbnails the
    // memory cache does not hold on worker threads, for the getThumbImage
    // calls that follow; they return, keep and evict what they would
    // otherwise (CCashThumbImages::predecode). Main thread only.
    void predecodeThumbImages(const QVector<int>& recordIndexes);
    // The cache files of the record's thumbnails, first image first.
    QStringList thumbFiles(int recordIndex);
    // Whether the memory cache keeps the record's pictures as a grid cell
    // showed them, made from its current thumbnail files.
    bool hasCellPicture(int recordIndex);
    // Forgets predecoded thumbnails that were not asked for.
    void dropPredecodedThumbs() { cashThumbImages.dropPredecoded(); }
    // The thumbnail of one image scaled to fit width x height; null when the
    // image cannot be read.
    QImage getScaledThumbImage(int id, int, int width, int height);
    // The thumbnail size for an image of `size`: scaled to fit S x S, where S
    // is 256, 384 or 512 for the quality steps 1 to 3; invalid otherwise.
    QSize thumbSize(const QSize& size) const;

    // Forgets the thumbnails of a deleted record and renumbers the later ones.
    void delImageId(int recordIndex);
    // The same for several deleted records at once (indexes ascending, as
    // they were before any removal), renumbering the rest in one pass.
    void delImageIds(const QVector<int>& recordIndexes);
    // The renumbering step of the record table; the caller holds thumbMutex.
    void updateFileNameHash(int recordIndex);
    // Empties the record table and the memory cache.
    void clearThumbImage() override;
    // clearThumbImage, then deletes every cache file of the cache folder.
    void fullRemoveCahce();
    // Deletes the cache files that belong to no image file in its current
    // state, and every second cache file of the same image. Once a cache
    // folder (marked by a hidden file), also the thumbnails of tagged photos
    // written on their side by an earlier version.
    void syncThumbsFolderImage(CProgressDialog* dialog) override;

    // ---- the rest of what the database needs ----
    void Clear() override;
    void setDocFolder(const QString& folder) override { settings.setDocFolder(folder); }
    QString getDocFolder() const override { return settings.getDocFolder(); }
    void setCacheFolder(const QString& folder) override;
    QString getCacheFolder() const override { return settings.getCacheFolder(); }
    void setThumbsPerRecord(int count) override { settings.thumbsPerRecord = count; }
    void setPreviewQuality(int step) override { settings.previewQuality = step; }
    void setTitleField(int titleField) override { settings.titleField = titleField; }
    void setMaxImageSize(const QSize& size) override { settings.maxImageSize = size; }
    void attachDatabase(const CDataFile* database) override;
    void detachDatabase(const CDataFile* database) override;
    void beginIdBatch() override;
    void endIdBatch() override;

    // Copy of the file-name table, for tests and the views' refresh.
    QHash<int, QStringList> thumbFileNames();

    CStorageSettings settings;
    int lastID = 1;
    QImage workImage;
    // Why the last addImage(path) stored nothing.
    QString m_addImageRefusal;
    // Guards thumbFileName and the recording of cache files. A standard mutex
    // (not recursive), so that the thread checkers see every hand-over.
    std::mutex thumbMutex;
    // Record index -> cache files of its first thumbsPerRecord images, in order.
    QHash<int, QStringList> thumbFileName;
    CCashThumbImages cashThumbImages;

    // Makes imports of image files mutually exclusive across the process.
    static QMutex addImageMutex;

private:
    // Scaling rule of the imports, applied to workImage.
    void fitWorkImage();
    // Stores `bytes` under a new id as startStoredForm() does and waits for
    // the disk writer's answer with the window's events running and user
    // input held; then result.id is the id of the file in place. False
    // (addImageRefusal() says why) leaves no file behind.
    bool storeAside(idNameImg& result, const QString& path, const QByteArray& bytes);
    // workImage encoded in the stored format; empty when it cannot be.
    QByteArray encodedWorkImage() const;
    // Why a store into the image folder failed, as addImageRefusal() says it.
    QString storeRefusal() const;
    // Takes the id a store goes under (lastID and the batch's highest id move
    // past it); the path is empty when no id is free.
    QString takeStoreId(int& id);
    // The bytes of the file at `path` when they are a picture of `size` in
    // the stored format `format` already (by their signature and the size
    // their header gives, as a tagged photo stands upright); empty otherwise.
    static QByteArray storedFormBytes(const QByteArray& format, const QString& path, const QSize& size);
    // Reads an image file scaled to the thumbnail size (one decode, scaled
    // in the decoder where it can); null when unreadable.
    QImage readThumbnail(const QString& imagePath) const;
    // With `checkOnly` a cache file is valid when it exists; otherwise when
    // it decodes and does not show the picture at `imagePath` on its side.
    bool isValidCacheFile(const QString& path, const QString& imagePath, bool checkOnly) const;
    int highestIdInUse() const;
    // Cached listing of the cache folder for getNamePreviewbyID.
    void refreshPreviewListing();

    // getImage's memory cache of the images it read last; an entry is used
    // only while its file keeps the size and modification time it was read
    // with. The cost is in thousands of pixels.
    struct CachedImage {
        QImage image;
        QString path;
        qint64 fileSize = -1;
        qint64 modifiedMs = 0;
    };
    static constexpr int kImageCacheCost = 16 * 1024;
    QCache<int, CachedImage> m_imageCache{kImageCacheCost};

    QList<const CDataFile*> m_databases;
    // Open id batches, and inside them the highest id the attached databases
    // name or this store handed out since the first one opened.
    int m_idBatchDepth = 0;
    // Ids of the stores of startStoredForm() whose files are not yet in
    // place: no other store takes them meanwhile.
    QSet<int> m_storingIds;
    int m_batchHighestId = 0;
    QList<QFuture<void>> m_tasks;
    std::mutex m_tasksMutex;

    // getNamePreviewbyID's look-up: an entry's path less its last 17
    // characters -> the entry's path (first in name order ignoring case).
    QHash<QString, QString> m_previewNames;
    QString m_previewListedFolder;
    qint64 m_previewListedTime = -1;
    std::atomic<bool> m_previewListingStale{true};

    // Inside a check bracket (main thread only): image id -> its cache file,
    // known to be there.
    int m_thumbCheckDepth = 0;
    QHash<int, QString> m_checkedThumbs;
};
