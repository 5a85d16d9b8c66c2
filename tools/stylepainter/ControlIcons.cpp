#include "tools/stylepainter/ControlIcons.h"

#include "tools/stylepainter/Canvas.h"

#include <QConicalGradient>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

// Named, not anonymous: the tool's sources are compiled as one unit.
namespace control_icons {

const QColor kGlyph(0x44, 0x44, 0x44);
const QColor kAccent(0x4f, 0xad, 0xd8);

// Font Awesome 4.7 code points.
enum Glyph : ushort {
    Plus = 0xf067,
    Minus = 0xf068,
    AngleDoubleUp = 0xf102,
    TrashO = 0xf014,
    PlusSquareO = 0xf196,
    MinusSquareO = 0xf147,
    Adjust = 0xf042,
    RotateRight = 0xf01e,
    Crop = 0xf125,
    DotCircleO = 0xf192,
    Cog = 0xf013,
    FolderOpenO = 0xf115,
    FloppyO = 0xf0c7,
};

QImage blank(int side) {
    return canvas::transparent(side, side);
}

// A glyph centred on a square, at a pixel size of fill times the side.
QImage glyph(const QString& family, int side, ushort code, const QColor& color, double fill = 0.8) {
    return canvas::glyphImage(family, side, code, color, fill);
}

// The RGB page: three overlapping discs whose light adds up to white.
QImage rgbDiscs(int side) {
    QImage image = blank(side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    const double r = side * 0.28;
    const QPointF centre(side / 2.0, side / 2.0);
    const QPointF offsets[] = {{0, -r * 0.6}, {-r * 0.55, r * 0.4}, {r * 0.55, r * 0.4}};
    const QColor colours[] = {QColor(230, 40, 40), QColor(40, 200, 60), QColor(50, 90, 240)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colours[i]);
        p.drawEllipse(centre + offsets[i], r, r);
    }
    return image;
}

// The HSV page: a colour wheel, hue around it, fading to white at its centre.
QImage hueWheel(int side) {
    QImage image = blank(side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(side / 2.0, side / 2.0);
    const double r = side * 0.42;
    QConicalGradient hues(centre, 0);
    for (int step = 0; step <= 6; ++step) {
        hues.setColorAt(step / 6.0, QColor::fromHsv((step * 60) % 360, 255, 240));
    }
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(hues);
    p.drawEllipse(centre, r, r);
    QRadialGradient whiteCentre(centre, r);
    whiteCentre.setColorAt(0, Qt::white);
    whiteCentre.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(whiteCentre);
    p.drawEllipse(centre, r, r);
    return image;
}

// The tick of a checked check box: white, to stand on the accent fill.
QImage tick(int side) {
    QImage image = blank(side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, side * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(side * 0.2, side * 0.52);
    path.lineTo(side * 0.42, side * 0.74);
    path.lineTo(side * 0.8, side * 0.28);
    p.drawPath(path);
    return image;
}

} // namespace control_icons

QVector<QPair<QString, QImage>> controlIcons(const QString& iconFamily) {
    using namespace control_icons;
    const QString& f = iconFamily;
    return {
        // The string-list editor's Add, Del, Move to First and Clear buttons.
        {QStringLiteral("edit-add12.png"), glyph(f, 32, Plus, kGlyph, 0.7)},
        {QStringLiteral("remove12.png"), glyph(f, 32, Minus, kGlyph, 0.7)},
        {QStringLiteral("nav-left12.png"), glyph(f, 32, AngleDoubleUp, kGlyph)},
        {QStringLiteral("delete-all12.png"), glyph(f, 32, TrashO, kGlyph)},
        // The category tree's Expand All and Collapse All, drawn at their
        // button's icon size (the caller scales them by the interface scale).
        {QStringLiteral("expand.png"), glyph(f, 16, PlusSquareO, kGlyph, 0.9)},
        {QStringLiteral("collapse.png"), glyph(f, 16, MinusSquareO, kGlyph, 0.9)},
        // The image editor's pages: 1 brightness and contrast, 2 rotate and
        // flip, 3 RGB, 4 HSV, 5 crop.
        {QStringLiteral("iad1.png"), glyph(f, 48, Adjust, kGlyph)},
        {QStringLiteral("iad2.png"), glyph(f, 48, RotateRight, kGlyph)},
        {QStringLiteral("iad3.png"), rgbDiscs(48)},
        {QStringLiteral("iad4.png"), hueWheel(48)},
        {QStringLiteral("iad5.png"), glyph(f, 48, Crop, kGlyph)},
        // The look-up dialogs: "Search on disc" and the parser settings.
        {QStringLiteral("badd.png"), glyph(f, 48, DotCircleO, kAccent)},
        {QStringLiteral("manager.png"), glyph(f, 32, Cog, kGlyph)},
        // The ribbon's open and save buttons, plain and hovered, at the
        // size their sheets show them.
        {QStringLiteral("menuicons/open-s.png"), glyph(f, 24, FolderOpenO, kGlyph)},
        {QStringLiteral("menuicons/open-s-h.png"), glyph(f, 24, FolderOpenO, kAccent)},
        {QStringLiteral("menuicons/save-s.png"), glyph(f, 24, FloppyO, kGlyph)},
        {QStringLiteral("menuicons/save-s-h.png"), glyph(f, 24, FloppyO, kAccent)},
        // Shown scaled down in the 12-pixel indicator of a checked check box.
        {QStringLiteral("checkbox-tick.png"), tick(24)},
    };
}
