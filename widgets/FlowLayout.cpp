/*
 * Arranges items in wrapping rows and doubles as a picture gallery. heightForWidth and setGeometry
 * share doLayout, the first only measuring and the second also placing, so the height reported and
 * the rows produced follow the same rules. The layout owns its items, while the picture labels are
 * created as children of the parent widget. Clicks on labels made by addImage pass through
 * onItemClicked to itemClicked; labels made from Base64 data are not connected.
 */
#include "widgets/FlowLayout.h"

#include "widgets/MyQLabel.h"

#include <QImage>
#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpace(hSpacing), m_vSpace(vSpacing) {
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing) : m_hSpace(hSpacing), m_vSpace(vSpacing) {
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout() {
    // Deletes the layout items only; the widgets they manage stay with their parent widget.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

int FlowLayout::horizontalSpacing() const {
    // The result can still be -1, when the layout has no parent or the style gives no single
    // value; doLayout then asks the item's own widget style.
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const {
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

// A height of 0 is enough, since doLayout never reads the bottom edge of the area.
int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), true); }

int FlowLayout::count() const { return m_items.size(); }

// value() gives null for an index out of range, the end mark that Qt's loops over layout items
// rely on.
QLayoutItem* FlowLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index >= 0 && index < m_items.size()) {
        return m_items.takeAt(index);
    }
    return nullptr;
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) {
        // Width and height grow separately: items of 40 x 20 and 60 x 10 give 60 x 20, so the
        // widest item still fits when each row holds just one.
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

int FlowLayout::doLayout(const QRect& rect, bool testOnly) const {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        const QWidget* widget = item->widget();
        int spaceX = horizontalSpacing();
        if (spaceX == -1 && widget) {
            spaceX = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        }
        int spaceY = verticalSpacing();
        if (spaceY == -1 && widget) {
            spaceY = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);
        }
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + spaceX;
        // The gap after an item does not count against the edge. In an area 100 wide, with items
        // 40 wide and spacing 10, the second ends at 90 and stays, while the third would end at
        // 140 and wraps. The lineHeight test keeps the first item of a row in place, so an item
        // wider than the area gets a row of its own instead of leaving an empty one above it.
        if (nextX - spaceX > area.right() && lineHeight > 0) {
            x = area.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
        }
        if (!testOnly) {
            item->setGeometry(QRect(QPoint(x, y), hint));
        }
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // The top margin is already part of y. With margins of 5 and two rows 20 high, 10 apart, y
    // ends at 35 and the result is 35 + 20 + 5 = 60.
    return y + lineHeight - rect.y() + bottom;
}

int FlowLayout::smartSpacing(QStyle::PixelMetric pm) const {
    QObject* parentObject = parent();
    if (!parentObject) {
        return -1;
    }
    if (parentObject->isWidgetType()) {
        auto* parentWidget = static_cast<QWidget*>(parentObject);
        return parentWidget->style()->pixelMetric(pm, nullptr, parentWidget);
    }
    // A layout's parent is either a widget or another layout, which makes this cast valid; a
    // nested layout takes the spacing of the outer one.
    return static_cast<QLayout*>(parentObject)->spacing();
}

void FlowLayout::addImage(const QPixmap& pixmap) {
    auto* label = new MyQLabel(parentWidget());
    label->setFullPixmap(pixmap);
    const QSize limit = maxImageSize();
    QPixmap shown = pixmap;
    if (!pixmap.isNull() && (pixmap.width() > limit.width() || pixmap.height() > limit.height())) {
        // The smaller ratio keeps both sides within the limit: 1000 x 820 gives min(0.25, 0.5) and
        // is shown at 250 x 205. A strip of 5000 x 10 would truncate to height 0, hence the lower
        // bound of 1. Smaller pictures are not enlarged.
        const double factor =
            qMin(double(limit.width()) / pixmap.width(), double(limit.height()) / pixmap.height());
        shown = pixmap.scaled(qMax(1, int(pixmap.width() * factor)), qMax(1, int(pixmap.height() * factor)),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    label->setPixmap(shown);
    connect(label, &MyQLabel::clicked, this, &FlowLayout::onItemClicked);
    addWidget(label);
}

void FlowLayout::addImageFromPath(const QString& path) { addImage(QPixmap(path)); }

void FlowLayout::addImageFromBase64(const QString& text) { addImageFromBase64(text.toLocal8Bit()); }

void FlowLayout::addImageFromBase64(const QByteArray& data) {
    // The head "data:image/jpeg;base64," is 23 bytes long.
    constexpr int headLength = 23;
    if (data.size() <= headLength) {
        return;
    }
    // The image format is detected from the decoded bytes, not taken from the head.
    const QImage image = QImage::fromData(QByteArray::fromBase64(data.mid(headLength)));
    if (image.isNull()) {
        return;
    }
    auto* label = new QLabel(parentWidget());
    label->setPixmap(QPixmap::fromImage(image));
    addWidget(label);
}

void FlowLayout::clear() { clearLayout(this); }

void FlowLayout::clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            clearLayout(nested);
        }
        // The widget goes first because it is reached through the item; for a nested layout or a
        // spacer this deletes null, which does nothing. Deletion is immediate, so clear() must not
        // run in a slot called directly by a label's click, as that label is still emitting.
        delete item->widget();
        delete item;
    }
}

void FlowLayout::onItemClicked(QPixmap pixmap) { emit itemClicked(pixmap); }
