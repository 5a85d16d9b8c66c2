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
    while (m_count > MaxImages) {
        delImage();
    }
    QList<QImage> images;
    for (const QString& file : files) {
        const auto predecoded = m_predecoded.find(file);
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
            wanted << it.value();
        }
    }
    if (wanted.isEmpty()) {
        return;
    }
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

void CCashThumbImages::delImageId(int key, bool shift) {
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
    m_images.clear();
    m_count = 0;
}
