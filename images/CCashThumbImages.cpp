/*
 * Two hash tables under the same record keys hold decoded thumbnails and ready cell pictures, and
 * each has its own limit: m_count for images and m_cellBytes for bytes. Each insert, drop and
 * eviction has to adjust the matching counter, because the limits are checked against the counters
 * alone. A miss in getImage first takes images that predecode left under the file name, and reads
 * the file only when there are none. When records are deleted, both tables are renumbered together
 * so that their keys still match the record indexes.
 */
#include "images/CCashThumbImages.h"

#include <QImageReader>
#include <QtConcurrent>
#include <algorithm>

namespace {

// A file as the cache reads it: format from the content, null when it does
// not decode.
QImage readThumbFile(const QString& file) {
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace

QList<QImage> CCashThumbImages::getImage(int key, const QList<QString>& files) {
    const auto found = m_images.constFind(key);
    if (found != m_images.cend()) {
        return *found;
    }
    // Room is made before loading and only above the limit: with 64 images kept, a record of 3
    // brings the count to 67, and the next miss evicts whole records until 64 or fewer remain. The
    // loop ends because m_count is the sum of the kept lists, so it is 0 once the table is empty.
    while (m_count > MaxImages) {
        delImage();
    }
    QList<QImage> images;
    for (const QString& file : files) {
        const auto predecoded = m_predecoded.find(file);
        // A list emptied by earlier calls stays in the table, so finding the file is not enough. A
        // null image from a failed decode is taken too, and the file is not tried again.
        if (predecoded != m_predecoded.end() && !predecoded->isEmpty()) {
            images.append(predecoded->takeFirst());
            continue;
        }
        images.append(readThumbFile(file));
    }
    if (!images.isEmpty()) {
        m_images.insert(key, images);
        m_count += images.size();
    }
    return images;
}

void CCashThumbImages::predecode(const QHash<int, QStringList>& files) {
    m_predecoded.clear();
    QStringList wanted;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!m_images.contains(it.key())) {
            // A file named by two records is listed, and decoded, twice, so that each record can
            // take an image of its own.
            wanted << it.value();
        }
    }
    if (wanted.isEmpty()) {
        return;
    }
    // Blocks until all files are decoded. The results come in the order of `wanted`, which is what
    // lets the loop below pair them by index.
    const QList<QImage> images = QtConcurrent::blockingMapped(wanted, readThumbFile);
    for (int i = 0; i < wanted.size(); ++i) {
        m_predecoded[wanted.at(i)].append(images.at(i));
    }
}

int CCashThumbImages::predecodedCount() const {
    int count = 0;
    for (const QList<QImage>& images : m_predecoded) {
        count += images.size();
    }
    return count;
}

void CCashThumbImages::delImage() {
    if (m_images.isEmpty()) {
        return;
    }
    const auto first = m_images.begin();
    m_count -= first->size();
    m_images.erase(first);
}

const CCashThumbImages::CellPicture* CCashThumbImages::cellPicture(int key, const CellPictureKey& what) {
    const auto found = m_cells.find(key);
    if (found == m_cells.end() || !(found->what == what)) {
        return nullptr;
    }
    // Marks the picture as the most recently used, which shrinkCells goes by; hasCellPicture
    // leaves the mark alone.
    found->used = ++m_tick;
    return &found->picture;
}

bool CCashThumbImages::hasCellPicture(int key, const QStringList& files) const {
    const auto found = m_cells.constFind(key);
    return found != m_cells.cend() && found->what.files == files;
}

void CCashThumbImages::keepCellPicture(int key, const CellPictureKey& what, const CellPicture& picture) {
    // Goes first so that the old picture's bytes are not counted beside the new one's. A picture
    // too large to keep therefore still removes the old one.
    dropCell(key);
    const qint64 bytes = picture.image.sizeInBytes();
    if (bytes > MaxCellPictureBytes) {
        return;
    }
    if (m_cellBytes + bytes > MaxCellPictureBytes) {
        // Dropping a quarter at once keeps the sort behind it rare.
        shrinkCells(MaxCellPictureBytes * 3 / 4 - bytes);
    }
    m_cells.insert(key, KeptCell{what, picture, ++m_tick});
    m_cellBytes += bytes;
}

void CCashThumbImages::dropCell(int key) {
    const auto found = m_cells.find(key);
    if (found != m_cells.end()) {
        m_cellBytes -= found->picture.image.sizeInBytes();
        m_cells.erase(found);
    }
}

void CCashThumbImages::shrinkCells(qint64 bytes) {
    // The order is worked out in a separate list because dropCell erases from m_cells. Each use
    // gets a new tick, so ascending order runs from the longest unused to the latest.
    QVector<QPair<quint64, int>> byUse;
    byUse.reserve(m_cells.size());
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        byUse.append({it->used, it.key()});
    }
    std::sort(byUse.begin(), byUse.end());
    for (const auto& entry : byUse) {
        if (m_cellBytes <= bytes) {
            break;
        }
        dropCell(entry.second);
    }
}

namespace {

// `table` with `key` gone and, with `shift`, every higher key one lower.
template <typename T>
void dropAndShift(QHash<int, T>& table, int key, bool shift) {
    table.remove(key);
    if (!shift) {
        return;
    }
    // A key cannot be changed inside a QHash, so the table is rebuilt: with key 5 dropped, 7
    // becomes 6 and 3 stays 3.
    QHash<int, T> renumbered;
    renumbered.reserve(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        renumbered.insert(it.key() > key ? it.key() - 1 : it.key(), it.value());
    }
    table.swap(renumbered);
}

// `table` without the ascending `keys`, every other key lowered by the
// number of dropped keys below it.
template <typename T, typename Dropped>
void dropAndShift(QHash<int, T>& table, const QVector<int>& keys, Dropped dropped) {
    QHash<int, T> renumbered;
    renumbered.reserve(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // The position found is also the number of dropped keys below this one, which holds only
        // while `keys` is ascending. With keys 2 and 5, key 4 becomes 3 and key 7 becomes 5.
        const auto below = std::lower_bound(keys.cbegin(), keys.cend(), it.key());
        if (below != keys.cend() && *below == it.key()) {
            dropped(it.value());
            continue;
        }
        renumbered.insert(it.key() - int(below - keys.cbegin()), it.value());
    }
    table.swap(renumbered);
}

} // namespace

void CCashThumbImages::delImageId(int key, bool shift) {
    // dropCell takes the picture's bytes off m_cellBytes; the helper below only removes and
    // renumbers entries and knows nothing of the counter.
    dropCell(key);
    dropAndShift(m_cells, key, shift);
    const auto found = m_images.find(key);
    if (found != m_images.end()) {
        m_count -= found->size();
        m_images.erase(found);
    }
    if (!shift) {
        return;
    }
    QHash<int, QList<QImage>> renumbered;
    renumbered.reserve(m_images.size());
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it) {
        renumbered.insert(it.key() > key ? it.key() - 1 : it.key(), it.value());
    }
    m_images.swap(renumbered);
}

void CCashThumbImages::delImageIds(const QVector<int>& keys) {
    dropAndShift(m_cells, keys, [this](const KeptCell& cell) { m_cellBytes -= cell.picture.image.sizeInBytes(); });
    QHash<int, QList<QImage>> renumbered;
    renumbered.reserve(m_images.size());
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it) {
        const auto below = std::lower_bound(keys.cbegin(), keys.cend(), it.key());
        if (below != keys.cend() && *below == it.key()) {
            m_count -= it.value().size();
            continue;
        }
        renumbered.insert(it.key() - int(below - keys.cbegin()), it.value());
    }
    m_images.swap(renumbered);
}

void CCashThumbImages::delAllImage() {
    m_cells.clear();
    m_cellBytes = 0;
    m_images.clear();
    m_count = 0;
}
