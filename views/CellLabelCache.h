#pragma once
// The rich-text labels the grid's text cells are drawn with, kept between
// repaints and laid out for their text and size: a repaint of the same cells
// draws them again without building and laying them out anew, and a label
// no longer painted is given the text of a new cell instead of a new label
// being made. A label drawn from here shows exactly what a new one shows.
// Main thread only.

#include <QHash>
#include <QSize>
#include <QString>

#include <vector>

class QLabel;

class CellLabelCache {
public:
    // At most this many labels are kept; a grid shows a few hundred cells.
    static constexpr int MaxLabels = 768;

    CellLabelCache() = default;
    CellLabelCache(const CellLabelCache&) = delete;
    CellLabelCache& operator=(const CellLabelCache&) = delete;
    ~CellLabelCache();

    // A word-wrapped, parentless label of `size` showing `html` with the
    // cells' transparent style, as a new label set up that way would show
    // it. The label stays owned by the cache and valid until the next call.
    QLabel* label(const QString& html, const QSize& size);

    int size() const { return int(m_labels.size()); }

private:
    struct Entry {
        QLabel* label = nullptr;
        quint64 used = 0;
    };
    // Keeps the most recently used half; the others become spare labels.
    void evict();

    QHash<QString, Entry> m_labels;
    std::vector<QLabel*> m_spare;
    quint64 m_tick = 0;
};
