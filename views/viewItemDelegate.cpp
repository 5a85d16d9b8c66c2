/*
 * Draws record cards in an item view by rendering one off-screen widget that all cards of a
 * delegate share. The delegate's paint reads the descriptor from the index, hands it to the
 * widget, sizes the widget at twice the cell and renders it through a halved painter; the widget's
 * paint event then has the designer draw the record's pages. The descriptor must therefore be set
 * before each render.
 */
#include "views/viewItemDelegate.h"

#include "images/CStorage.h"
#include "views/CardDrawing.h"
#include "views/CellColors.h"
#include "views/GridRoles.h"
#include "views/ICardDesigner.h"

#include <QPainter>
#include <QStyleOptionViewItem>

viewListItemWidget::viewListItemWidget(CStorage* imageStore, QWidget* parent)
    : QWidget(parent), storage(imageStore) {}

void viewListItemWidget::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    if (!view.dataFile) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const double cardScale = view.cardScale ? *view.cardScale : 1.0;
    // The same product as effectiveScale, so the card's content grows along with the size that
    // sizeHint reports.
    drawThumbImage(&painter, view.row, view.dataFile, view.cardDesigner,
                   cardScale * CellColors::textScale(view.dataFile->settings), true, view.searchCondition);
}

void viewListItemWidget::drawThumbImage(QPainter* painter, int row, CDataFile* dataFile, ICardDesigner* designer,
                                        double scale, bool highlight, CDataFile::sFormulaElement* search) {
    if (!designer || !dataFile || row < 0 || row >= dataFile->doc.records.size() || !designer->hasCurrentPage()) {
        return;
    }
    const QSizeF page = designer->pageSize();
    // Truncated before doubling, so the size is even and halves to a whole pixel: 150.7 gives 300,
    // not 301.
    const int w = 2 * int(page.width() / hxcards::kUnitsPerPixel * scale);
    const int h = 2 * int(page.height() / hxcards::kUnitsPerPixel * scale);
    // Both lambdas capture locals by reference and are valid only during this call. Without an
    // image store the page gets an empty list of thumbnails.
    const auto prepare = [&](int p) {
        designer->setPageSearch(p, search);
        designer->setPageThumbs(p, storage ? storage->getThumbImage(row) : QList<QImage>());
    };
    const auto draw = [&](int p) {
        // The rectangle is doubled but the scale is passed undoubled.
        designer->drawPage(p, painter, QRectF(0, 0, w, h), scale, highlight, false);
    };
    hxcards::walkCardPages(designer, row, prepare, draw);
}

viewItemDelegate::viewItemDelegate(CStorage* storage, QItemDelegate* parent)
    : QItemDelegate(parent), widget(new viewListItemWidget(storage)) {}

viewItemDelegate::~viewItemDelegate() {
    // The widget was created without a parent, so the delegate must delete it itself.
    delete widget;
}

double viewItemDelegate::effectiveScale(const itemView& view) {
    const double cardScale = view.cardScale ? *view.cardScale : 1.0;
    return cardScale * CellColors::textScale(view.dataFile ? view.dataFile->settings : nullptr);
}

QSize viewItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const itemView view = itemView::fromVariant(index.data(g_nListItemViewRole));
    if (!view.dataFile) {
        return QItemDelegate::sizeHint(option, index);
    }
    // A missing card size counts as 0. A width of 201 at scale 1.25 is 251.25 and is cut to 251.
    const double s = effectiveScale(view);
    const int w = view.cardWidth ? *view.cardWidth : 0;
    const int h = view.cardHeight ? *view.cardHeight : 0;
    return QSize(int(w * s), int(h * s));
}

void viewItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const itemView view = itemView::fromVariant(index.data(g_nListItemViewRole));
    // Set even when the descriptor is a default one: its null dataFile makes the paint event draw
    // nothing, where the previous card would otherwise appear again.
    widget->view = view;
    widget->resize(qRound(2.0 * option.rect.width()), qRound(2.0 * option.rect.height()));
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->scale(0.5, 0.5);
    widget->render(painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // Undoes the halving, so the selection frame is drawn in the cell's own coordinates.
    painter->scale(2, 2);
    painter->setBrush(QColor(100, 100, 100, 20));
    painter->setPen(QColor(150, 150, 150));
    if ((option.state & QStyle::State_Selected) && view.dataFile) {
        const double s = effectiveScale(view);
        const int w = view.cardWidth ? *view.cardWidth : 0;
        const int h = view.cardHeight ? *view.cardHeight : 0;
        // The outline covers one pixel more than the rectangle's size, hence the 1.0 taken off: a
        // card 200 wide gets a rectangle of 199.
        painter->drawRect(QRect(0, 0, int(w * s - 1.0), int(h * s - 1.0)));
    }
    painter->restore();
}
