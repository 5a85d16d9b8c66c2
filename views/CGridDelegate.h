#pragma once
// Paints the text cells of the main grid: the value as word-wrapped rich
// text cut to the cell with an ellipsis, the words of the quick search
// marked. Record text is always shown as text: it is escaped after the cut
// and before the marks and the font markup are added.

#include "database/CDataFile.h"

#include <QItemDelegate>

#include <memory>

class CDataGridView;
class CellLabelCache;
class iconDelegate;

class CGridDelegate : public QItemDelegate {
    Q_OBJECT
public:
    // Nothing is owned; `condition` is the main window's search condition.
    CGridDelegate(CDataFile* db, CDataGridView* view, CDataFile::sFormulaElement* condition,
                  QItemDelegate* parent = nullptr);
    ~CGridDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The label text of the view cell `index` in a cell of `cellSize`, with
    // `painterFont` the font of the painting painter; empty when the cell
    // is not bound.
    QString labelHtml(const QModelIndex& index, const QSize& cellSize, const QFont& painterFont) const;
    // The text cut to what the lines of the cell hold, the rest elided.
    // Returns the cut position (the text length when it fits).
    static int cutPosition(const QString& text, const QFont& font, int lineWidth, int lineSpacing,
                           int height);

    CDataFile* dataFile = nullptr;
    // Paints the picture columns of a grid whose second column holds no
    // picture field (iconDelegate::paintsColumn); not owned.
    iconDelegate* picturePainter = nullptr;
    CDataGridView* view = nullptr;
    CDataFile::sFormulaElement* condition = nullptr;

private:
    // The labels of the cells painted lately: a cell painted again with the
    // same text and size is only drawn.
    std::unique_ptr<CellLabelCache> labels;
};
