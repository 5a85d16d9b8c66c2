// The item record of the report file: the stored members in a fixed order,
// at stream version 12. Flags are "inverted" bytes: 0 for true, anything
// else false. Versions 258, 260 and 261 added the last three integers.
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"

#include "database/HxStreamReader.h"

#include <QDataStream>
#include <QFont>
#include <QTransform>

#include <cmath>

namespace {

qint8 invertedFlag(bool value) {
    return value ? 0 : 1;
}

bool withinSize(const QSizeF& size) {
    return size.width() >= 0 && size.height() >= 0 && size.width() <= CREPage::kMaxSide &&
           size.height() <= CREPage::kMaxSide;
}

QString number(double v) {
    return QString::number(v, 'g', 6);
}

// Why the font cannot be drawn on a page; empty when it can. A font has a
// point size or a pixel size, the other -1 (as Qt writes it).
QString undrawableFont(const QFont& font) {
    const double points = font.pointSizeF();
    const int pixels = font.pixelSize();
    const bool pointsOk = points == -1 || (points >= 1 && points <= CREPageItem::kMaxFontPoints);
    const bool pixelsOk = pixels == -1 || (pixels >= 1 && pixels <= CREPageItem::kMaxFontPixels);
    if (!pointsOk || !pixelsOk || (points == -1 && pixels == -1)) {
        return QStringLiteral("a font of %1 points (%2 pixels), where 1 to %3 points fit on a page")
            .arg(number(points))
            .arg(pixels)
            .arg(number(CREPageItem::kMaxFontPoints));
    }
    // Stretch is a percentage (0: the font's own); spacings are in pixels or
    // a percentage of the letters' own.
    const bool percent = font.letterSpacingType() == QFont::PercentageSpacing;
    const double letters = font.letterSpacing();
    if (font.stretch() < 0 || font.stretch() > 4000 ||
        !(std::abs(letters) <= (percent ? 1000.0 : double(CREPageItem::kMaxFontPixels))) ||
        !(std::abs(font.wordSpacing()) <= CREPageItem::kMaxFontPixels)) {
        return QStringLiteral("a font stretched or spaced wider than a page (stretch %1%, letter spacing %2, "
                              "word spacing %3)")
            .arg(font.stretch())
            .arg(number(letters))
            .arg(number(font.wordSpacing()));
    }
    return QString();
}

// Why the item's placing cannot be drawn on a page; empty when it can.
QString undrawablePlacing(const QTransform& t) {
    const QPair<double, double> s = CREPageItem::stretches(t);
    if (!(s.second <= CREPageItem::kMaxScale && s.first >= 1 / CREPageItem::kMaxScale &&
          s.second <= s.first * CREPageItem::kMaxStretch)) {
        return QStringLiteral("an item drawn %1 to %2 times its size, where %3 to %4 times, stretched at most "
                              "%5 times more one way than the other, fit on a page")
            .arg(number(s.first))
            .arg(number(s.second))
            .arg(number(1 / CREPageItem::kMaxScale))
            .arg(number(CREPageItem::kMaxScale))
            .arg(number(CREPageItem::kMaxStretch));
    }
    // Placed within a page's reach of the page: farther is never seen.
    const double reach = 2 * CREPage::kMaxSide;
    if (!(std::abs(t.dx()) <= reach && std::abs(t.dy()) <= reach)) {
        return QStringLiteral("an item placed %1, %2 from the page").arg(number(t.dx())).arg(number(t.dy()));
    }
    return QString();
}

// Why the item cannot be drawn on a page; empty when it can.
QString undrawable(const CREPageItem& item) {
    if (!withinSize(item.boundSize)) {
        return QStringLiteral("an item of %1 x %2, where a page is at most %3 a side")
            .arg(number(item.boundSize.width()))
            .arg(number(item.boundSize.height()))
            .arg(number(CREPage::kMaxSide));
    }
    if (!(std::abs(item.penWidth) <= CREPage::kMaxSide)) {
        return QStringLiteral("a line %1 wide, where a page is at most %2 a side")
            .arg(number(item.penWidth))
            .arg(number(CREPage::kMaxSide));
    }
    const QRectF outline = item.shape.boundingRect();
    const double reach = 2 * CREPage::kMaxSide;
    if (!(std::abs(outline.left()) <= reach && std::abs(outline.top()) <= reach &&
          std::abs(outline.right()) <= reach && std::abs(outline.bottom()) <= reach)) {
        return QStringLiteral("an outline reaching %1, %2, far beyond any page")
            .arg(number(outline.right()))
            .arg(number(outline.bottom()));
    }
    const QString placing = undrawablePlacing(item.transform);
    return placing.isEmpty() ? undrawableFont(item.font) : placing;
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

bool CREPageItem::load(HxStreamReader& r, int version, QString* why) {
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
    // Sizes a drawing takes from the file are bounded here, where they are
    // read, so that no page, thumbnail or card draws anything larger than a
    // page can show (Qt's glyph cache and text layout have no such bounds).
    const QString refused = undrawable(*this);
    if (!refused.isEmpty()) {
        if (why) {
            *why = refused;
        }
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
