// The item record of the report file: the stored members in a fixed order,
// at stream version 12. Flags are "inverted" bytes: 0 for true, anything
// else false. Versions 258, 260 and 261 added the last three integers.
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"

#include "database/HxStreamReader.h"

#include <QDataStream>

#include <cmath>

namespace {

qint8 invertedFlag(bool value) {
    return value ? 0 : 1;
}

bool withinSize(const QSizeF& size) {
    return size.width() >= 0 && size.height() >= 0 && size.width() <= CREPage::kMaxSide &&
           size.height() <= CREPage::kMaxSide;
}

} // namespace

void CREPageItem::save(QDataStream& s) {
    s.setVersion(12);
    s << qint32(type) << invertedFlag(isVariable) << invertedFlag(isFreeText) << spareText << fieldId << transform
      << angle << boundSize << shape << color << spareSize << image << invertedFlag(spareFlag)
      << invertedFlag(contentLocked) << text << font << qint64(alignment) << qint32(penStyle) << penWidth << penColor
      << qint32(index) << qint32(frameStyle) << frameColor << qint32(fitMode) << qint32(blockOrdinal)
      << qint32(iconChoice) << qint32(barcodeKind);
}

bool CREPageItem::load(HxStreamReader& r, int version) {
    r.stream().setVersion(12);
    type = r.int32();
    isVariable = r.int8() == 0;
    isFreeText = r.int8() == 0;
    spareText = r.string();
    fieldId = r.string();
    transform = r.transform();
    angle = r.finite();
    boundSize = r.sizeF();
    shape = r.painterPath();
    color = r.color();
    spareSize = r.sizeF();
    image = r.image();
    spareFlag = r.int8() == 0;
    contentLocked = r.int8() == 0;
    const QString storedText = r.string();
    font = r.font();
    // Written sign-extended to 64 bits; the low 32 bits are the flags.
    alignment = int(quint32(quint64(r.int64()) & 0xFFFFFFFFu));
    penStyle = r.int32();
    penWidth = r.finite();
    penColor = r.color();
    index = r.int32();
    frameStyle = r.int32();
    frameColor = r.color();
    fitMode = r.int32();
    if (version >= 258) {
        blockOrdinal = r.int32();
    }
    if (version >= 260) {
        iconChoice = r.int32();
    }
    if (version >= 261) {
        barcodeKind = r.int32();
    }
    if (!r.ok()) {
        return false;
    }
    if (!withinSize(boundSize) || std::abs(penWidth) > CREPage::kMaxSide) {
        r.fail();
        return false;
    }
    // A text bound to a field shows that field's caption, whatever was stored.
    QString shown = storedText;
    if (!fieldId.isEmpty() && dataFile) {
        const int f = dataFile->indexByFieldID(fieldId);
        if (f >= 0) {
            shown = dataFile->doc.docHeader.at(f).caption;
        }
    }
    assignText(shown);
    if (type == ItListImage && index < 0) {
        index = 0;
    }
    return true;
}
