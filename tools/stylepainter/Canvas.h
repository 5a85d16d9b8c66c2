#pragma once
// What every drawn image starts from: a transparent canvas, and a glyph of
// the icon font centred in a rectangle.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

namespace canvas {

inline QImage transparent(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Draws glyph centred in rect, at a pixel size of fill times its height.
inline void drawGlyph(QPainter& p, const QRectF& rect, const QString& family, ushort glyph, const QColor& color,
                      double fill) {
    QFont font(family);
    font.setPixelSize(qMax(1, int(rect.height() * fill)));
    font.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, QString(QChar(glyph)));
}

// A square of the given side holding one glyph.
inline QImage glyphImage(const QString& family, int side, ushort glyph, const QColor& color, double fill) {
    QImage image = transparent(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawGlyph(p, QRectF(0, 0, side, side), family, glyph, color, fill);
    return image;
}

} // namespace canvas
