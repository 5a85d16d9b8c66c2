#pragma once
// The painter of the card list. Each row is sized from its card descriptor
// (role 260) and drawn by one off-screen widget that is rendered into the
// cell at double resolution and shown at half size; selected cards get a
// faint grey veil with a grey border.

#include "views/itemView.h"

#include <QItemDelegate>
#include <QWidget>

class CStorage;
class ICardDesigner;

// Draws the card of one descriptor; never shown, only rendered.
class viewListItemWidget : public QWidget {
    Q_OBJECT
public:
    // storage may be null (cards without record thumbnails); not owned.
    explicit viewListItemWidget(CStorage* storage, QWidget* parent = nullptr);

    // Draws the card of record `row` from the designer's current card
    // layout; the painter's device must be at least the card's pixel size
    // (twice the page size in pixels times scale). Nothing is drawn without
    // a designer or a current page, or for a row that is no record.
    void drawThumbImage(QPainter* painter, int row, CDataFile* dataFile, ICardDesigner* designer, double scale,
                        bool highlight, CDataFile::sFormulaElement* search);

    itemView view;
    CStorage* storage = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class viewItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit viewItemDelegate(CStorage* storage, QItemDelegate* parent = nullptr);
    ~viewItemDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    viewListItemWidget* widget = nullptr; // owned

private:
    // The effective card scale of a descriptor: card scale x text scale.
    static double effectiveScale(const itemView& view);
};
