#include "tools/stylepainter/CollectionIcons.h"

#include <QPainter>

namespace {

constexpr int kIconSide = 96; // the largest size a database icon is stored at
constexpr int kPageSide = 32;

enum Glyph : ushort {
    Envelope = 0xf0e0,
    Book = 0xf02d,
    Archive = 0xf187,
    Home = 0xf015,
    ListAlt = 0xf022,
    PuzzlePiece = 0xf12e,
};

QImage blank(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void drawGlyph(QPainter& p, const QRectF& rect, ushort glyph, const QColor& color, const QString& family) {
    QFont font(family);
    font.setPixelSize(qMax(1, int(rect.height() * 0.62)));
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, QString(QChar(glyph)));
}

// A rounded tile in a vertical gradient of one colour with a white glyph.
QImage tile(ushort glyph, const QColor& colour, const QString& family) {
    QImage image = blank(kIconSide);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, kIconSide);
    gradient.setColorAt(0, colour.lighter(125));
    gradient.setColorAt(1, colour.darker(125));
    p.setBrush(gradient);
    p.setPen(QPen(colour.darker(160), 2));
    p.drawRoundedRect(QRectF(5, 5, kIconSide - 10, kIconSide - 10), 16, 16);
    drawGlyph(p, QRectF(5, 5, kIconSide - 10, kIconSide - 10), glyph, Qt::white, family);
    return image;
}

// A postage stamp: a white sheet with a perforated edge around a coloured picture.
QImage stamp(const QString& family) {
    QImage image = blank(kIconSide);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sheet(10, 6, kIconSide - 20, kIconSide - 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfa, 0xf7, 0xef));
    p.drawRect(sheet);
    // The perforation: half holes punched out of every edge.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    const double r = 3.5;
    for (double x = sheet.left() + 6; x < sheet.right() - 2; x += 9.5) {
        p.drawEllipse(QPointF(x, sheet.top()), r, r);
        p.drawEllipse(QPointF(x, sheet.bottom()), r, r);
    }
    for (double y = sheet.top() + 6; y < sheet.bottom() - 2; y += 9.5) {
        p.drawEllipse(QPointF(sheet.left(), y), r, r);
        p.drawEllipse(QPointF(sheet.right(), y), r, r);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRectF picture = sheet.adjusted(10, 10, -10, -10);
    QLinearGradient gradient(picture.topLeft(), picture.bottomRight());
    gradient.setColorAt(0, QColor(0xc6, 0x4b, 0x3c));
    gradient.setColorAt(1, QColor(0x7a, 0x22, 0x2a));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRect(picture);
    drawGlyph(p, picture, Envelope, QColor(255, 255, 255, 230), family);
    return image;
}

// A page icon of the entry form: a glyph in a small round badge.
QImage page(ushort glyph, const QColor& colour, const QString& family) {
    QImage image = blank(kPageSide);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, kPageSide - 2, kPageSide - 2));
    drawGlyph(p, QRectF(1, 1, kPageSide - 2, kPageSide - 2), glyph, Qt::white, family);
    return image;
}

} // namespace

QVector<QPair<QString, QImage>> collectionIcons(const QString& iconFamily) {
    const QColor blue(0x2e, 0x6d, 0xa4);
    return {
        {QStringLiteral("ctstamp06.png"), stamp(iconFamily)},
        {QStringLiteral("ctbook01.png"), tile(Book, blue, iconFamily)},
        {QStringLiteral("ctdef.png"), tile(Archive, QColor(0x5b, 0x8c, 0x3a), iconFamily)},
        {QStringLiteral("grp1.png"), page(Home, QColor(0x4f, 0xad, 0xd8), iconFamily)},
        {QStringLiteral("grp2.png"), page(ListAlt, QColor(0x4f, 0xad, 0xd8), iconFamily)},
        {QStringLiteral("grp3.png"), page(PuzzlePiece, QColor(0x4f, 0xad, 0xd8), iconFamily)},
    };
}
