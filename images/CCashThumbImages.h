#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector>

// The in-memory thumbnail cache of the views: decoded thumbnails by record
// index. It holds at most 64 images plus those of the record loaded last;
// eviction always removes whole records. Main thread only.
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

    int imageCount() const { return m_count; }
    bool contains(int key) const { return m_images.contains(key); }

    static constexpr int MaxImages = 64;

private:
    QHash<int, QList<QImage>> m_images;
    // File -> its images decoded ahead, one per record that names it.
    QHash<QString, QList<QImage>> m_predecoded;
    int m_count = 0;
};
