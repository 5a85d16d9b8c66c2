/*
 * Looks up a finished label by its text and size, and on a miss fills a spare or new one. Each
 * request stamps the entry with a growing tick. When the map is full, the entries with the oldest
 * ticks give up their labels to the spare list, which later misses draw on first.
 */
#include "views/CellLabelCache.h"

#include <QLabel>

#include <algorithm>

namespace {

const QString labelStyle = QStringLiteral("QLabel { background-color : transparent; padding-left: 2px;}");

QString labelKey(const QString& html, const QSize& size) {
    // The size comes first, as in "120x30 text", so the first space ends it whatever the html
    // holds.
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) + QLatin1Char(' ') +
           html;
}

// The keys of `entries`, the least recently used first.
template <typename Entry>
QList<QString> keysByUse(const QHash<QString, Entry>& entries) {
    std::vector<std::pair<quint64, QString>> byUse;
    byUse.reserve(size_t(entries.size()));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        byUse.emplace_back(it->used, it.key());
    }
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QString> keys;
    keys.reserve(int(byUse.size()));
    for (const auto& entry : byUse) {
        keys.append(entry.second);
    }
    return keys;
}

} // namespace

CellLabelCache::~CellLabelCache() {
    // A label sits either in the map or in the spare list, so none is deleted twice.
    for (const Entry& entry : qAsConst(m_labels)) {
        delete entry.label;
    }
    for (QLabel* label : m_spare) {
        delete label;
    }
}

QLabel* CellLabelCache::label(const QString& html, const QSize& size) {
    const QString key = labelKey(html, size);
    const auto found = m_labels.find(key);
    if (found != m_labels.end()) {
        found->used = ++m_tick;
        return found->label;
    }
    if (m_labels.size() >= MaxLabels) {
        evict();
    }
    QLabel* label = nullptr;
    if (m_spare.empty()) {
        label = new QLabel;
        label->setWordWrap(true);
        // Set once: a style sheet is parsed and the label polished again
        // each time it is set.
        label->setStyleSheet(labelStyle);
    } else {
        label = m_spare.back();
        m_spare.pop_back();
    }
    label->resize(size);
    label->setText(html);
    m_labels.insert(key, Entry{label, ++m_tick});
    return label;
}

void CellLabelCache::evict() {
    const QList<QString> keys = keysByUse(m_labels);
    // From 768 entries the 384 with the lowest ticks go, so the sorting is paid once per 384
    // misses.
    for (int i = 0; i < keys.size() - MaxLabels / 2; ++i) {
        m_spare.push_back(m_labels.take(keys.at(i)).label);
    }
}
