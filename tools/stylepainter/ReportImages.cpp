/*
 * Builds the report pictures in memory as pairs of file name and image; saving them is left to the
 * caller. Local tables pair each name with a glyph code or a set of card colours, and loops pass
 * the rows to one of two painters, for icons or for card backgrounds. The icon font must be
 * registered with Qt beforehand, since only its family name arrives here.
 */
#include "tools/stylepainter/ReportImages.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

// Named, not anonymous: the tool's sources are compiled as one unit.
namespace report_images {

const QColor kGlyph(0x55, 0x55, 0x55);
const QColor kAccent(0x4f, 0xad, 0xd8);

// Font Awesome 4.7 code points of the toolbar.
enum Glyph : ushort {
    SearchPlus = 0xf00e,
    SearchMinus = 0xf010,
    Search = 0xf002,
    Th = 0xf00a,
    Magnet = 0xf076,
    SquareO = 0xf096,
    Cog = 0xf013,
    Trash = 0xf1f8,
    LevelUp = 0xf148,
    LevelDown = 0xf149,
    Cubes = 0xf1b3,
    FileO = 0xf016,
    Pencil = 0xf040,
    Cogs = 0xf085,
    ListAlt = 0xf022,
    IdCardO = 0xf2c3,
    FilePdfO = 0xf1c1,
    FileCodeO = 0xf1c9,
};

// The font size is a truncated 85 % of the side, which leaves a small margin: 20 gives 17 pixels,
// 16 gives 13 and 64 gives 54.
QImage glyph(const QString& family, int size, ushort code, const QColor& color) {
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so without this fill the glyph would stand on
    // garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(family);
    font.setPixelSize(int(size * 0.85));
    p.setFont(font);
    p.setPen(color);
    // The codes all fit in 16 bits, so a single QChar holds the character.
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(code)));
    return image;
}

// A card background of 600 x 400 pixels: a soft gradient between two colours.
QImage cardBackground(const QColor& from, const QColor& to, bool radial) {
    // No clearing is needed here, as either gradient fills the whole rectangle.
    QImage image(600, 400, QImage::Format_RGB32);
    QPainter p(&image);
    if (radial) {
        // From the centre to a corner is about 360.6 pixels, so a radius of 360 brings the second
        // colour in just at the corners.
        QRadialGradient g(QPointF(300, 200), 360);
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.fillRect(image.rect(), g);
    } else {
        QLinearGradient g(0, 0, 0, 400);
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.fillRect(image.rect(), g);
    }
    p.setPen(QPen(to.darker(130), 6));
    // A stroke is centred on its path, so the 6-pixel pen needs an inset of at least 3 to keep its
    // outer half inside the image.
    p.drawRect(image.rect().adjusted(3, 3, -4, -4));
    return image;
}

} // namespace report_images

QVector<QPair<QString, QImage>> reportImages(const QString& iconFamily) {
    using namespace report_images;
    const struct {
        const char* name;
        ushort code;
    } tools[] = {
        {"bzoomn.png", Search},     {"bzoomi.png", SearchPlus},       {"bzoomo.png", SearchMinus},
        {"bgrid.png", Th},          {"bsnap.png", Magnet},            {"bbound.png", SquareO},
        {"bprops.png", Cog},        {"bdelete.png", Trash},           {"bbringfront.png", LevelUp},
        {"bbringback.png", LevelDown}, {"bnew.png", FileO},      {"bedit.png", Pencil},
    };
    QVector<QPair<QString, QImage>> out;
    for (const auto& tool : tools) {
        out.append({QString::fromLatin1(tool.name), glyph(iconFamily, 20, tool.code, kGlyph)});
    }
    out.append({QStringLiteral("thumb.png"), glyph(iconFamily, 16, Cubes, kAccent)});
    // The report manager's buttons.
    const struct {
        const char* name;
        ushort code;
    } reports[] = {
        {"rep-adv.png", Cogs},         {"rep-wiz-list.png", ListAlt}, {"rep-wiz-card.png", IdCardO},
        {"rep-pdf.png", FilePdfO},     {"rep-html.png", FileCodeO},
    };
    for (const auto& report : reports) {
        out.append({QString::fromLatin1(report.name), glyph(iconFamily, 64, report.code, kAccent)});
    }
    // The names are relative to the output folder: from images, "../cards/sky.png" leads to
    // cards/sky.png beside it. The caller creates that folder before saving.
    const struct {
        const char* name;
        QColor from;
        QColor to;
        bool radial;
    } cards[] = {
        {"../cards/ivory.png", QColor(0xff, 0xfb, 0xef), QColor(0xe8, 0xdc, 0xb8), false},
        {"../cards/sky.png", QColor(0xf2, 0xf8, 0xff), QColor(0xb8, 0xd4, 0xee), false},
        {"../cards/sage.png", QColor(0xf4, 0xf8, 0xf0), QColor(0xc4, 0xd6, 0xb4), true},
        {"../cards/slate.png", QColor(0xf4, 0xf4, 0xf6), QColor(0xb4, 0xb8, 0xc4), true},
    };
    for (const auto& card : cards) {
        out.append({QString::fromLatin1(card.name), cardBackground(card.from, card.to, card.radial)});
    }
    return out;
}
