#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QString>
#include <QVector>

// The in-memory thumbnail cache of the views: decoded thumbnails by record
// index. It holds at most 64 images plus those of the record loaded last;
// eviction always removes whole records. Beside them it keeps each record's
// pictures as a grid cell last showed them, already composed and scaled to
// the cell, so that a repaint neither decodes nor scales again; those are
// small and many fit. Whatever drops or replaces a record's thumbnails
// (delImageId, delImageIds, delAllImage) drops its cell picture too; the
// eviction that only makes room keeps it. Main thread only.
class CCashThumbImages {
public:
    // The thumbnails of `key`; on a miss they are decoded from `files` (in that
    // order, a file that does not decode gives a null image) and kept. An
    // empty `files` stores nothing.
    QList<QImage> getImage(int key, const QList<QString>& files);
    // Decodes the `files` of the keys the cache does not hold on worker
    // threads, for the getImage calls that follow: they take those images
    // instead of reading the files again, and keep, evict and return exactly
    // what they would otherwise. Replaces the images an earlier call left.
    void predecode(const QHash<int, QStringList>& files);
    // Forgets the images predecode left unused, so that a file changed later
    // is read again.
    void dropPredecoded() { m_predecoded.clear(); }
    int predecodedCount() const;
    // Evicts the record that comes first in the table's own order.
    void delImage();
    // Drops the thumbnails of `key`; with `shift` every higher key moves down by one.
    void delImageId(int key, bool shift);
    // Drops the thumbnails of all `keys` (ascending) and moves every other
    // key down by the number of dropped keys below it.
    void delImageIds(const QVector<int>& keys);
    void delAllImage();

    // A record's pictures scaled into a grid cell: `image` (device pixel
    // ratio set) is drawn unscaled at the cell's picture position; `width` is
    // the fitted width the position is worked out from, `dy` its vertical
    // offset.
    struct CellPicture {
        QImage image;
        int width = 0;
        int dy = 0;
    };
    // Identifies what a cell picture shows: the record's thumbnail files, the
    // cell's size, the device pixel ratio and the picture shown for a record
    // without readable thumbnails (its QImage::cacheKey).
    struct CellPictureKey {
        QStringList files;
        QSize cell;
        qreal devicePixelRatio = 1;
        qint64 fallback = 0;
        bool operator==(const CellPictureKey& o) const {
            return cell == o.cell && devicePixelRatio == o.devicePixelRatio && fallback == o.fallback &&
                   files == o.files;
        }
    };
    // The cell picture kept for `key` under `what`; null when there is none
    // or it was made for something else. Valid until the next change.
    const CellPicture* cellPicture(int key, const CellPictureKey& what);
    // Whether a cell picture of the thumbnail files `files` is kept for
    // `key`, at any size.
    bool hasCellPicture(int key, const QStringList& files) const;
    // Keeps `picture` for `key`, replacing what was kept for it; the least
    // recently used are dropped to stay within MaxCellPictureBytes.
    void keepCellPicture(int key, const CellPictureKey& what, const CellPicture& picture);
    int cellPictureCount() const { return m_cells.size(); }
    qint64 cellPictureBytes() const { return m_cellBytes; }

    int imageCount() const { return m_count; }
    bool contains(int key) const { return m_images.contains(key); }

    static constexpr int MaxImages = 64;
    // A cell picture is a few KB (a 60 x 40 cell is 9.6 KB): thousands fit.
    static constexpr qint64 MaxCellPictureBytes = 16 * 1024 * 1024;

private:
    struct KeptCell {
        CellPictureKey what;
        CellPicture picture;
        quint64 used = 0;
    };
    void dropCell(int key);
    // Drops the least recently used cell pictures until at most `bytes` are kept.
    void shrinkCells(qint64 bytes);

    QHash<int, KeptCell> m_cells;
    qint64 m_cellBytes = 0;
    quint64 m_tick = 0;
    QHash<int, QList<QImage>> m_images;
    // File -> its images decoded ahead, one per record that names it.
    QHash<QString, QList<QImage>> m_predecoded;
    int m_count = 0;
};
