#include "images/CCashThumbImages.h"

#include <QImageReader>
#include <algorithm>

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
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        images.append(reader.read());
    }
    if (!images.isEmpty()) {
        m_images.insert(key, images);
        m_count += images.size();
    }
    return images;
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
