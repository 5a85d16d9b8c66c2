// The card view parameters and the placing of one field on a card page.

#include "views/CThumbnailSetting.h"

#include "database/CDataFile.h"
#include "views/ICardDesigner.h"

#include <QDebug>

namespace {

// The content types a card item can get here; a field counts as plain data unless its entry type
// selects one of the other two.
constexpr int kTypeDataField = 5;
constexpr int kTypeListImage = 7;
constexpr int kTypeIcon = 9;

} // namespace

// Gives the same starting values whatever file is passed, with field 0 as the one entry of the
// bottom list.
itemViewParam CThumbnailSetting::loadSettings(CDataFile* data) {
    Q_UNUSED(data)
    itemViewParam param;
    param.fieldsBottom = {0};
    param.iconSize = 70;
    param.cardSize = 200;
    return param;
}

void CThumbnailSetting::addField(QPoint viewPoint, int fieldIndex, ICardDesigner* designer, CDataFile* data,
                                 QSize size, reourtParamSet params) {
    if (!designer || !designer->hasCurrentPage()) {
        return;
    }
    CardFieldItem item;
    item.viewPoint = viewPoint;
    item.size = size;
    item.contentType = kTypeDataField;
    // The caller's alignment holds for plain data fields; icons and image lists replace it below.
    item.alignment = params.alignment;
    item.pointSize = 12;
    // Without a file the count is 0, so any index takes the error branch.
    const int count = data ? data->doc.docHeader.size() : 0;
    if (fieldIndex >= 0 && fieldIndex < count) {
        const CDataFile::sdtype& def = data->doc.docHeader.at(fieldIndex);
        item.caption = def.caption;
        item.fieldId = def.fieldId;
        if (def.type == CDataFile::etIcon) {
            item.contentType = kTypeIcon;
            item.alignment = 4;
        } else if (def.type == CDataFile::etImageList) {
            item.contentType = kTypeListImage;
            item.alignment = 4;
            item.imageSlot = params.imageSlot;
        }
    } else {
        // A bad index is logged but does not stop the call: the item still goes to the designer as
        // plain data, with no caption or field id set.
        const QString tail = QStringLiteral(") > doc.docHeader.size (%1) - 1").arg(count);
        qDebug() << QStringLiteral("ERROR void CThumbnailSetting::addField 1   idx (%1").arg(fieldIndex) + tail;
        qDebug() << QStringLiteral("ERROR void CThumbnailSetting::addField 2  idx (%1").arg(fieldIndex) + tail;
    }
    designer->addField(item);
}
