/*
 * Paints the picture cell of a table row without keeping scaled results: each paint finds the
 * record through the line id in column 0, then composes, scales and draws its pictures anew. A
 * helper iconDelegate chooses the images, so the rule of icons, then thumbnails, then the no-image
 * picture lives in one place. The helper is made by the first paint that reaches a valid record.
 */
#include "views/simpleIconDelegate.h"

#include "database/CDataFile.h"
#include "views/CDataGrid.h"
#include "views/CellColors.h"
#include "views/GridRoles.h"
#include "views/iconDelegate.h"
#include "widgets/FitScale.h"

#include <QBrush>
#include <QPainter>

#include <algorithm>

namespace {

QColor simpleColorOf(const QVariant& value) {
    if (value.canConvert<QBrush>() && value.userType() == qMetaTypeId<QBrush>()) {
        return value.value<QBrush>().color();
    }
    return value.value<QColor>();
}

} // namespace

simpleIconDelegate::simpleIconDelegate(CDataFile* db, CDataGrid* table, CStorage* store, QItemDelegate* parent)
    : QItemDelegate(parent), dataFile(db), view(table), storage(store) {}

simpleIconDelegate::~simpleIconDelegate() = default;

void simpleIconDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (!view || !dataFile) {
        return;
    }
    // Column 0 supplies the line id and the background, column 1 only the alignment, whichever
    // column the index names.
    const QTableWidgetItem* first = view->item(index.row(), 0);
    const QTableWidgetItem* picture = view->item(index.row(), 1);
    if (!first || !picture) {
        return;
    }
    const int position = dataFile->getIndex(first->data(g_nDocLineIDDataRole).toInt());
    if (position < 0 || position >= dataFile->doc.records.size()) {
        return;
    }
    // dataFile and storage are public and may be reassigned between paints, so the helper is
    // rebuilt when either differs from its own. It gets no view: recordPictures does not use one,
    // though its paint would return at once.
    if (!pictures || pictures->dataFile != dataFile || pictures->storage != storage) {
        const_cast<simpleIconDelegate*>(this)->pictures =
            std::make_unique<iconDelegate>(dataFile, nullptr, storage);
    }
    painter->save();
    const QRect cell = option.rect;
    const QColor background = simpleColorOf(first->data(Qt::BackgroundRole));
    if (background.isValid()) {
        painter->fillRect(cell, CellColors::themed(dataFile->settings, background));
    }
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(cell, CellColors::selectionFill(dataFile->settings));
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QImage composed = iconDelegate::composePicture(pictures->recordPictures(position));
    int dx = 0;
    int dy = 0;
    const double s = calcFitScale(composed.width(), composed.height(), cell.width(), cell.height(), dx, dy);
    const int w = std::max(1, int(composed.width() * s));
    const int h = std::max(1, int(composed.height() * s));
    if (view->columnCount() > 1) {
        const int left = iconDelegate::pictureLeft(cell, w, picture->data(Qt::TextAlignmentRole).toInt());
        // A 34 x 18 composition at scale 0.5 gives w 17 and h 9 and is drawn 15 x 7.
        painter->drawImage(QRect(left, cell.top() + 1 + dy, w - 2, h - 2), composed);
    }
    painter->restore();
}

QSize simpleIconDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {10, 10};
}
