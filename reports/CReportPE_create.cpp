// Putting new items on the current page at a viewport position: data
// fields, texts, pictures and block items.
#include "reports/CReportPE.h"

#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "widgets/FitScale.h"

#include <QDebug>
#include <QFontMetrics>

namespace {

// Pictures are stored at most this many pixels a side.
constexpr int kMaxPictureSide = 1024;

} // namespace

// Shared by the four add methods: builds a frame with its content, both of the given size, puts
// the frame on the current page and returns the content for the caller to fill in. currentPage
// must be set. The page's items list holds the frame, which leads to the content.
CREPageItem* CReportPE::placeItem(int type, QSizeF size, QPoint pos) {
    QPointF q = toPage(pos);
    auto* content = new CREPageItem(dataFile);
    auto* frame = new CREPageItem(dataFile);
    frame->type = CREPageItem::ItFrame;
    frame->content = content;
    content->parent = frame;
    content->type = type;
    QPainterPath outline;
    outline.addRect(QRectF(QPointF(0, 0), size));
    frame->setShape(outline);
    frame->setBoundSize(size);
    content->setBoundSize(size);
    // With the content locked, a later press inside the frame moves the frame instead of panning
    // the content.
    frame->contentLocked = true;
    const double W = currentPage->width;
    const double H = currentPage->height;
    // An item that would cross the right or bottom edge is pushed back to end one unit inside it.
    // On a page 800 wide, an item 200 wide dropped at x 700 lands at 599.
    if (q.x() + size.width() + 1 > W) {
        q.setX(W - size.width() - 1);
    }
    if (q.y() + size.height() + 1 > H) {
        q.setY(H - size.height() - 1);
    }
    insertPoint = q;
    frame->move(q.x(), q.y());
    currentPage->moveToPage(frame);
    // The end of the list is also where moveToFrontSelItems puts frames, so a new item starts in
    // front.
    currentPage->items.append(frame);
    viewport()->update();
    return content;
}

CREPageItem* CReportPE::addDataItem(QString text, QPoint pos, QSize objSz) {
    qDebug() << "CREPageItem* CReportPE::addDataItem(QString text, QPoint pos, QSize objSz)";
    CREPageItem* content = placeItem(CREPageItem::ItDataField, QSizeF(objSz), pos);
    content->setText(text);
    content->font.setFamily(QStringLiteral("Arial"));
    return content;
}

CREPageItem* CReportPE::addTextItem(QString text, QPoint pos) {
    QFont font(QStringLiteral("Arial"), 48);
    // The text is measured as a single line in the very font the content gets below; the 2 added
    // to each side leaves a small margin.
    const QRect box = QFontMetrics(font).boundingRect(text);
    CREPageItem* content = placeItem(CREPageItem::ItText, QSizeF(box.width() + 2, box.height() + 2), pos);
    content->font = font;
    content->color = QColor(88, 88, 88);
    content->setText(text);
    return content;
}

// A null image adds nothing and returns nullptr. A picture that is too large is scaled down in the
// caller's own image, since it comes in by reference.
CREPageItem* CReportPE::addImageItem(QImage& image, QPoint pos) {
    if (image.isNull()) {
        return nullptr;
    }
    const double m = std::max(image.width(), image.height());
    // Both sides are divided by the same factor: 4096 by 1000 becomes 1024 by 250. The lower limit
    // of 1 keeps a very thin picture from losing a side.
    if (m > kMaxPictureSide) {
        const double f = m / kMaxPictureSide;
        image = image.scaled(std::max(1, int(image.width() / f)), std::max(1, int(image.height() / f)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    int ox = 0;
    int oy = 0;
    // The frame is sized to fit a box of a quarter of the page's width and height. The offsets go
    // unused, because pos decides the place.
    const double s = calcFitScale(image.width(), image.height(), int(currentPage->width * 0.25),
                                  int(currentPage->height * 0.25), ox, oy);
    const QSizeF size(std::max(1, int(image.width() * s)), std::max(1, int(image.height() * s)));
    CREPageItem* content = placeItem(CREPageItem::ItImage, size, pos);
    content->image = image;
    return content;
}

CREPageItem* CReportPE::addBlockItem(CREPage* block, QPoint pos) {
    if (!block) {
        return nullptr;
    }
    // Block items are counted before placeItem appends the new one, which would otherwise count
    // itself. With two on the page, the new one gets ordinal 2.
    int ordinal = 0;
    for (const CREPageItem* frame : qAsConst(currentPage->items)) {
        if (frame->content && frame->content->type == CREPageItem::ItBlock) {
            ++ordinal;
        }
    }
    const double W = currentPage->width;
    const double H = currentPage->height;
    const int g = int(block->width);
    const int k = int(block->height);
    QSizeF size(g, k);
    // The limit is the page less one unit, matching the margin in placeItem, so a scaled block can
    // be pushed back without passing the left or top edge.
    if (g >= W - 1 || k >= H - 1) {
        int ox = 0;
        int oy = 0;
        const double s = calcFitScale(std::max(1, g), std::max(1, k), int(W - 1), int(H - 1), ox, oy);
        size = QSizeF(std::max(1, int(block->width * s)), std::max(1, int(block->height * s)));
    }
    CREPageItem* content = placeItem(CREPageItem::ItBlock, size, pos);
    content->blockOrdinal = ordinal;
    const int position = blocks.indexOf(block);
    // The index is the block's position in the blocks list, the same meaning linkBlocks gives it.
    // A block not found there leaves the index untouched.
    if (position >= 0) {
        content->index = position;
    }
    return content;
}
