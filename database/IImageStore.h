#pragma once

#include "database/IdNameImg.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class CDataFile;
class CProgressDialog;

// What the database needs of the image store of the open database. The store
// itself (CStorage) lives in a higher library and implements this interface;
// the database never owns it.
class IImageStore {
public:
    virtual ~IImageStore() = default;

    // Image folder and thumbnail-cache folder of the open database, each with
    // a trailing "/" (kept in the store's settings record).
    virtual void setDocFolder(const QString& folder) = 0;
    virtual QString getDocFolder() const = 0;
    virtual void setCacheFolder(const QString& folder) = 0;
    virtual QString getCacheFolder() const = 0;

    // Settings the database hands over after it has read or built a database.
    virtual void setThumbsPerRecord(int count) = 0;     // images per record that get thumbnails
    virtual void setPreviewQuality(int step) = 0;       // thumbnail size step, 1 to 3
    virtual void setTitleField(int titleField) = 0;
    virtual void setMaxImageSize(const QSize& size) = 0; // (-1, -1) when not set

    // Prepares the store for another database: the next image id is sought from 1 again.
    virtual void Clear() = 0;
    // Drops every thumbnail held in memory.
    virtual void clearThumbImage() = 0;
    // Removes the cache files that no longer belong to an image file; may advance the dialog (null allowed).
    virtual void syncThumbsFolderImage(CProgressDialog* progress) = 0;
    // Makes sure the thumbnails of the record at `recordIndex` are in the cache.
    virtual void loadThumbIcon(int recordIndex, QList<QImage> thumbs, qint64 iconUid, QList<idNameImg> images,
                               bool dropCached, bool checkOnly, int taskIndex) = 0;
    // Brackets the check-only loadThumbIcon calls of a database being read
    // (they may nest). Inside, a store may answer an image that many records
    // name from its first check, since neither the image files nor the cache
    // change while the records are read.
    virtual void beginThumbCheck() {}
    virtual void endThumbCheck() {}
    // Path of the file of image `id`; with `folderOnly` the image folder alone.
    virtual QString getNamebyID(int id, bool folderOnly) = 0;
    // Stores a copy of the image file at `path` under a new id; id -1 when the
    // file could not be read as an image.
    virtual idNameImg addImage(const QString& path) = 0;
    // Why the last addImage(path) gave id -1, for the user: the picture's
    // refusal (too large, damaged, not a picture) or the failed write; empty
    // after a stored one.
    virtual QString addImageRefusal() const { return QString(); }
    // Path of the cache file of image `id`; with `folderOnly` the cache folder alone.
    virtual QString getNamePreviewbyID(int id, bool folderOnly) = 0;
    // Path of the image file that a cache file path belongs to.
    virtual QString getNamebyPreview(const QString& previewPath) = 0;
    // The full stored image of `id`, or null for a negative id or an image
    // that cannot be read. The picture belongs to the store and stays valid
    // only until its next call: use it at once, never free it.
    virtual QImage* getImage(int id) {
        Q_UNUSED(id)
        return nullptr;
    }

    // Databases whose records, default values and persons name stored images
    // register here while they live: a new image id is chosen above every id
    // that one of them refers to, so an image still named is never replaced.
    virtual void attachDatabase(const CDataFile* database) { Q_UNUSED(database) }
    virtual void detachDatabase(const CDataFile* database) { Q_UNUSED(database) }
    // An id batch brackets an operation whose records gain image ids only
    // from this store (an import of pictures by file name): inside it the
    // highest id the databases name is found once and then raised by each id
    // handed out, instead of being searched for on every new image. Batches
    // nest.
    virtual void beginIdBatch() {}
    virtual void endIdBatch() {}
};

// Keeps a bracket of `store` (may be null) open for its lifetime: Begin on
// construction, End on destruction.
template <void (IImageStore::*Begin)(), void (IImageStore::*End)()>
class ImageStoreBracket {
public:
    explicit ImageStoreBracket(IImageStore* store) : m_store(store) {
        if (m_store) {
            (m_store->*Begin)();
        }
    }
    ~ImageStoreBracket() {
        if (m_store) {
            (m_store->*End)();
        }
    }
    ImageStoreBracket(const ImageStoreBracket&) = delete;
    ImageStoreBracket& operator=(const ImageStoreBracket&) = delete;

private:
    IImageStore* m_store;
};

// An id batch of the store, open while it lives.
using ImageIdBatch = ImageStoreBracket<&IImageStore::beginIdBatch, &IImageStore::endIdBatch>;
// The store's check bracket for the thumbnails of records being read.
using ThumbCheckBracket = ImageStoreBracket<&IImageStore::beginThumbCheck, &IImageStore::endThumbCheck>;
