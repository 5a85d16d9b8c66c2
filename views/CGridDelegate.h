#pragma once
// Paints the text cells of the main grid: the value as word-wrapped text
// cut to the cell with an ellipsis (the whole value its tool tip), the words
// of the quick search marked.
// Record text is always shown as text. A value with formatting codes
// ("[b]…[/b]") becomes rich text drawn through a label: it is escaped after
// the cut and before the marks and the font markup are added. Any other
// value is laid out once and drawn with the painter, looking the same.

#include "database/CDataFile.h"

#include <QFont>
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

    // The label text of the view cell `index` in a cell of `cellSize`; empty
    // when the cell is not bound. (`painterFont` is not read: the cell's own
    // font measures the cut.)
    QString labelHtml(const QModelIndex& index, const QSize& cellSize, const QFont& painterFont) const;
    // A cell's text after the cut, with what its look depends on.
    struct CellText {
        QString text;   // the value cut to the cell, the rest elided
        QString search; // the same cut of the search copy the marks are matched in
        QFont font;     // the cell's font at twice the cell's scale
        int alignment = 1; // 1 left, 2 right, 4 centred
        QString mark;   // the quick search's word to mark, "" for none
        QString whole;  // the value before the cut
        bool elided = false; // the value does not fit: `text` ends in an ellipsis
    };
    // The text of the view cell `index`; `bound` is false when the cell is
    // not bound to a record value.
    CellText cellText(const QModelIndex& index, const QSize& cellSize, const QFont& painterFont, bool* bound) const;
    // The rich text a label shows for the cell.
    static QString cellHtml(const CellText& cell);
    // Whether the cell can be drawn by drawPlain: no formatting codes, and
    // nothing that the rich text would read as markup.
    static bool drawsPlain(const CellText& cell);
    // Draws the cell's text in `cell` as its label would show it.
    static void drawPlain(QPainter* painter, const QRect& cell, const CellText& text);
    static void drawLabel(QPainter* painter, const QRect& cell, const QString& html, CellLabelCache& labels);

    // The whole value of a cell shown elided, for its tool tip; empty when
    // the value is shown whole.
    QString toolTipText(const QModelIndex& index, const QSize& cellSize) const;
    // Where the line starts that is shown elided because the text does not
    // fit the cell: the last line within `height` when more follow, or the
    // first line whose text is wider than `lineWidth` (a word that cannot
    // wrap). The first line is always kept. The text length when it fits.
    static int cutPosition(const QString& text, const QFont& font, int lineWidth, int lineSpacing,
                           int height);

    // Shows the whole value of an elided cell as its tool tip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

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
