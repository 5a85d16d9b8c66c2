/*
 * Paints a grid cell with a record's pictures. The view row is resolved to a record position
 * through the line id in column 0, the record's images are chosen and composed side by side, and
 * the result is scaled to fit and drawn at the cell's alignment. Scaled thumbnail pictures are
 * kept in the image store under a key, so a later paint with the same key skips composing.
 * predecodeRows serves the paints that follow it, and dropPredecoded releases what they left
 * unused.
 */
#include "views/iconDelegate.h"

#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "views/CDataGridView.h"
#include "views/CTableWidgetItem.h"
#include "views/CellColors.h"
#include "views/GridRoles.h"
#include "widgets/FitScale.h"

#include <QBrush>
#include <QPainter>
#include <QtMath>
#include <algorithm>

namespace {

bool bound(const CTableWidgetItem& item) {
    return item.model() && item.row() >= 0 && item.column() >= 0;
}

// A background role may hold a brush or a plain color. The exact type test is needed because
// QVariant can also convert a color to a brush. An empty value gives an invalid color, and paint
// then skips the fill.
QColor colorOf(const QVariant& value) {
    if (value.canConvert<QBrush>() && value.userType() == qMetaTypeId<QBrush>()) {
        return value.value<QBrush>().color();
    }
    return value.value<QColor>();
}

} // namespace

iconDelegate::iconDelegate(CDataFile* db, CDataGridView* gridView, CStorage* imageStore, QItemDelegate* parent)
    : QItemDelegate(parent), dataFile(db), view(gridView), storage(imageStore) {}

iconDelegate::~iconDelegate() = default;

QImage iconDelegate::composePicture(const QList<QImage>& images) {
    QImage picture;
    composePicture(images, picture);
    return picture;
}

// Images of 10 x 8 and 20 x 16 give a 34 x 18 picture: the first is drawn at (1, 5), the second at
// (12, 1), with two blank columns left at the right. An empty list gives a transparent 2 x 2
// picture.
void iconDelegate::composePicture(const QList<QImage>& images, QImage& picture) {
    int width = images.size() + 2;
    int tallest = 0;
    for (const QImage& image : images) {
        width += image.width();
        tallest = std::max(tallest, image.height());
    }
    const QSize size(width, tallest + 2);
    if (picture.size() != size || picture.format() != QImage::Format_ARGB32) {
        picture = QImage(size, QImage::Format_ARGB32);
    }
    // Needed in both cases: a new QImage has undefined pixels, and a reused one still holds the
    // previous composition.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    int left = 1;
    for (const QImage& image : images) {
        p.drawImage(left, int(tallest / 2.0 - image.height() / 2.0 + 1), image);
        left += image.width() + 1;
    }
}

// The flags are tested in the order left, centre, right, and centring needs both the horizontal
// and the vertical flag; anything else falls back to the left edge. In a cell at x 0, 100 wide, a
// picture with w 40 starts at 1 for left, 32 for centre and 63 for right.
int iconDelegate::pictureLeft(const QRect& cell, int w, int alignment) {
    if (alignment & Qt::AlignLeft) {
        return cell.left() + 1;
    }
    if ((alignment & Qt::AlignHCenter) && (alignment & Qt::AlignVCenter)) {
        return cell.left() + 1 + (cell.width() - w + 2) / 2;
    }
    if (alignment & Qt::AlignRight) {
        return cell.left() + cell.width() - 1 - w + 4;
    }
    return cell.left() + 1;
}

// Field 0 is not looked at. The position is not checked here, so callers must pass one that lies
// within the records.
QList<QImage> iconDelegate::iconImages(int position) const {
    QList<QImage> images;
    const CDataFile::slinedata* record = dataFile->doc.records.at(position);
    const auto& fields = dataFile->doc.docHeader;
    for (int n = 1; n < fields.size() && images.isEmpty(); ++n) {
        if (fields.at(n).type == CDataFile::etIcon) {
            images = record->getListImages(n, CDataFile::etIcon, QString());
        }
    }
    return images;
}

// View rows and record positions are separate numberings, linked by the line id stored in column
// 0. An index outside the records becomes -1, so any other result can index them directly.
int iconDelegate::rowPosition(int row) const {
    const CTableWidgetItem first = view->itemValue(row, 0);
    if (!bound(first)) {
        return -1;
    }
    const int position = dataFile->getIndex(first.data(g_nDocLineIDDataRole).toInt());
    return position >= 0 && position < dataFile->doc.records.size() ? position : -1;
}

namespace {

bool isPictureColumn(const CDataFile* file, int column) {
    const auto& columns = file->localData.gridColumns;
    if (column < 0 || column >= columns.size()) {
        return false;
    }
    const int type = columns.at(column).type;
    return type == CDataFile::etIcon || type == CDataFile::etImageList;
}

} // namespace

// Without a file, or with fewer than two grid columns, only column 1 counts as the picture column.
// With text in column 1 and an icon field in column 3, column 3 answers true and column 1 false.
bool iconDelegate::paintsColumn(int column) const {
    if (!dataFile || dataFile->localData.gridColumns.size() < 2 || isPictureColumn(dataFile, 1)) {
        return column == 1;
    }
    return isPictureColumn(dataFile, column);
}

void iconDelegate::predecodeRows(int first, int last, int left, int right) const {
    if (!view || !dataFile || !storage) {
        return;
    }
    // Only a picture column the paint reaches asks for thumbnails: one
    // hidden or scrolled out of sight would have them decoded for nothing.
    bool pictures = false;
    for (int column = 0; column < dataFile->localData.gridColumns.size() && !pictures; ++column) {
        if (!paintsColumn(column) || view->isColumnHidden(column)) {
            continue;
        }
        const int x = view->columnViewportPosition(column);
        // Tests for overlap with the viewport, right edge included. For left 0 and right 299, a
        // column at x 300 is out, and so is one at -80 that is 80 wide; at 81 wide it is in.
        pictures = x <= right && x + view->columnWidth(column) > left;
    }
    if (!pictures) {
        return;
    }
    QVector<int> positions;
    for (int row = first; row <= last; ++row) {
        const int position = rowPosition(row);
        // Icon images win over thumbnails in recordPictures, so decoding thumbnails for a record
        // that has them would be wasted.
        if (position >= 0 && iconImages(position).isEmpty() && !storage->hasCellPicture(position)) {
            positions << position;
        }
    }
    storage->predecodeThumbImages(positions);
}

void iconDelegate::dropPredecoded() const {
    if (storage) {
        storage->dropPredecodedThumbs();
    }
}

// The list returned is never empty, even without an image store, because the no-image picture is
// added without a test of its own.
QList<QImage> iconDelegate::recordPictures(int position) const {
    // A picture whose file could not be read (its folder missing, say) is
    // left out, so a record with none left shows the no-picture image.
    const auto readable = [](QList<QImage> images) {
        images.erase(std::remove_if(images.begin(), images.end(), [](const QImage& i) { return i.isNull(); }),
                     images.end());
        return images;
    };
    QList<QImage> images = readable(iconImages(position));
    if (images.isEmpty() && storage) {
        images = readable(storage->getThumbImage(position));
    }
    if (images.isEmpty()) {
        images << dataFile->noImage;
    }
    return images;
}

void iconDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!view || !dataFile) {
        return;
    }
    // Without a textPainter, pictures are painted here even when column 1 holds a text field.
    if (textPainter && index.column() == 1 && !paintsColumn(1)) {
        textPainter->paint(painter, option, index);
        return;
    }
    const CTableWidgetItem picture = view->itemValue(index.row(), index.column());
    const int position = rowPosition(index.row());
    if (position < 0 || !bound(picture)) {
        return;
    }
    // The row's background is read from column 0's item, not from the painted cell's own.
    const CTableWidgetItem first = view->itemValue(index.row(), 0);
    painter->save();
    const QRect cell = option.rect;
    const QColor background = colorOf(first.data(Qt::BackgroundRole));
    if (background.isValid()) {
        painter->fillRect(cell, CellColors::themed(dataFile->settings, background));
    }
    // Filled after the background and before the picture, so the selection lies between the two.
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(cell, CellColors::selectionFill(dataFile->settings));
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A record showing its thumbnails is drawn from the picture kept for its
    // cell when there is one; else it is composed and scaled as below, and
    // kept. Painting through a scaled or rotated painter (a print) is left
    // uncached: the kept picture would be scaled again.
    const QTransform& transform = painter->worldTransform();
    // The offset must be in whole pixels because the kept picture is drawn one to one: a dx of
    // 10.5 would have it resampled. Records with icon images are left out because the key names
    // only thumbnail files, and with a single column no picture is drawn at all.
    const bool keeps = storage && transform.type() <= QTransform::TxTranslate &&
                       transform.dx() == int(transform.dx()) && transform.dy() == int(transform.dy()) &&
                       view->columnCount() > 1 && iconImages(position).isEmpty();
    CCashThumbImages::CellPictureKey what;
    if (keeps) {
        what.files = storage->thumbFiles(position);
        what.cell = cell.size();
        what.devicePixelRatio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The no-image picture is part of the key because a record without readable thumbnails
        // shows it; a replaced one has another cacheKey, so the old cell picture no longer
        // matches.
        what.fallback = dataFile->noImage.cacheKey();
        const CCashThumbImages::CellPicture* kept = storage->cashThumbImages.cellPicture(position, what);
        if (kept) {
            // The left edge is worked out anew because the alignment is not in the key. The kept
            // width is the full w, not the image's own width, so the edge comes out as on the
            // first paint.
            const int left = pictureLeft(cell, kept->width, picture.data(Qt::TextAlignmentRole).toInt());
            painter->drawImage(QPoint(left, cell.top() + 1 + kept->dy), kept->image);
            painter->restore();
            return;
        }
    }
    // The composition is at least 3 x 2 even if the no-image picture is null, so the scale is
    // never computed from a zero size.
    composePicture(recordPictures(position), composed);
    int dx = 0;
    int dy = 0;
    const double s = calcFitScale(composed.width(), composed.height(), cell.width(), cell.height(), dx, dy);
    const int w = std::max(1, int(composed.width() * s));
    const int h = std::max(1, int(composed.height() * s));
    if (view->columnCount() > 1) {
        const int left = pictureLeft(cell, w, picture.data(Qt::TextAlignmentRole).toInt());
        // The image is drawn two pixels smaller than w and h, so a size of 2 or less would leave
        // nothing to keep.
        if (keeps && w > 2 && h > 2) {
            // Scaled exactly as drawing it into the cell scales it, onto a
            // transparent picture that is then drawn one to one.
            CCashThumbImages::CellPicture scaled;
            scaled.width = w;
            scaled.dy = dy;
            const qreal ratio = what.devicePixelRatio;
            // Rounded up so that a partly covered last pixel has room: with w 41 and a ratio of
            // 1.5, 39 logical pixels need 58.5 and get 59. The ratio must be set before the
            // painter opens, since the drawing below uses logical sizes.
            scaled.image = QImage(qCeil((w - 2) * ratio), qCeil((h - 2) * ratio), QImage::Format_ARGB32_Premultiplied);
            scaled.image.setDevicePixelRatio(ratio);
            scaled.image.fill(Qt::transparent);
            {
                // The inner scope ends this painter, so the image is finished before it is drawn
                // and kept.
                QPainter p(&scaled.image);
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                p.drawImage(QRect(0, 0, w - 2, h - 2), composed);
            }
            painter->drawImage(QPoint(left, cell.top() + 1 + dy), scaled.image);
            storage->cashThumbImages.keepCellPicture(position, what, scaled);
        } else {
            painter->drawImage(QRect(left, cell.top() + 1 + dy, w - 2, h - 2), composed);
        }
    }
    painter->restore();
}

QSize iconDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {10, 10};
}
