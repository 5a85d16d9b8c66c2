// Draws the interface images of Resources/hxdata/images/ at build time:
// our own artwork from icon-font glyphs and theme colours, under the file
// names the style sheets and windows load (odd spellings included, since the
// sheets name them so).
//
// usage: hx_stylepainter <output folder> <icon font file>

#include "tools/stylepainter/CollectionIcons.h"
#include "tools/stylepainter/ControlIcons.h"
#include "tools/stylepainter/Canvas.h"
#include "tools/stylepainter/ReportImages.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>
#include <vector>

// Named, not anonymous: the tool's sources are compiled as one unit.
namespace style_images {

// Colours of the base theme the images sit in.
const QColor kAccent(0x4f, 0xad, 0xd8);     // the chevrons' and active icons' blue
const QColor kAccentDark(0x2b, 0x7f, 0xa8); // the same when hovered
const QColor kDarkGlyph(0x55, 0x55, 0x55);
const QColor kMidGlyph(0x80, 0x80, 0x80);
const QColor kLightGlyph(0xaa, 0xaa, 0xaa);
const QColor kTileTop(0xdd, 0xdd, 0xdd);
const QColor kTileBottom(0xbb, 0xbb, 0xbb);
const QColor kTileBorder(0x77, 0x77, 0x77);
const QColor kDesk(0xa0, 0xa0, 0xa0); // the report designer's desk around the page

// Font Awesome 4.7 code points used below.
enum Glyph : ushort {
    Eye = 0xf06e,
    EyeSlash = 0xf070,
    ArrowsAlt = 0xf0b2,
    Tags = 0xf02c,
    Tag = 0xf02b,
    Bold = 0xf032,
    Italic = 0xf033,
    Underline = 0xf0cd,
    AlignLeft = 0xf036,
    AlignCenter = 0xf037,
    AlignRight = 0xf038,
    Table = 0xf0ce,
    PieChart = 0xf200,
    LineChart = 0xf201,
    BarChart = 0xf080,
    PlusSquare = 0xf0fe,
    BalanceScale = 0xf24e,
    Calculator = 0xf1ec,
    Code = 0xf121,
    Bars = 0xf0c9,
    Repeat = 0xf01e,
    Arrows = 0xf047,
    Expand = 0xf065,
    Compress = 0xf066,
    Database = 0xf1c0,
    Picture = 0xf03e,
    AngleDown = 0xf107,
    AngleRight = 0xf105,
    ChevronDown = 0xf078,
    Th = 0xf00a,
    Archive = 0xf187,
};

QString g_iconFamily;

QImage blank(int w, int h) {
    return canvas::transparent(w, h);
}

// Draws a glyph centred in rect, at a pixel size of fill times the rect's height.
void drawGlyph(QPainter& p, const QRectF& rect, ushort glyph, const QColor& color, double fill = 0.85) {
    canvas::drawGlyph(p, rect, g_iconFamily, glyph, color, fill);
}

QImage glyphImage(int size, ushort glyph, const QColor& color, double fill = 0.85) {
    return canvas::glyphImage(g_iconFamily, size, glyph, color, fill);
}

// A tile of the reorderable tile lists: the tile sheet's grey gradient in a
// rounded frame, with a drag grip at its left.
QImage tileImage(int w, int h) {
    QImage image = blank(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, kTileTop);
    gradient.setColorAt(1, kTileBottom);
    p.setBrush(gradient);
    p.setPen(QPen(kTileBorder, 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 6, 6);
    drawGlyph(p, QRectF(4, 0, h * 0.8, h), Bars, kMidGlyph, 0.5);
    return image;
}

// The background of a tile list: a light panel with a thin frame.
QImage containerImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xf4, 0xf4, 0xf4));
    QPainter p(&image);
    p.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 1));
    p.drawRect(0, 0, w - 1, h - 1);
    return image;
}

// One piece of the report page's frame: the designer's desk fading through
// a soft shadow to the page edge, from deskSide to pageSide.
QImage framePiece(int w, int h, QPointF deskSide, QPointF pageSide) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient gradient(deskSide, pageSide);
    gradient.setColorAt(0, kDesk);
    gradient.setColorAt(0.6, kDesk.darker(115));
    gradient.setColorAt(1, QColor(0x60, 0x60, 0x60));
    p.fillRect(image.rect(), gradient);
    return image;
}

// A corner piece: the desk colour in its outer corner, shading toward the
// page corner at (pageX, pageY).
QImage frameCorner(int size, int pageX, int pageY) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kDesk);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(QPointF(pageX, pageY), size);
    gradient.setColorAt(0, QColor(0x60, 0x60, 0x60));
    gradient.setColorAt(0.4, kDesk.darker(115));
    gradient.setColorAt(1, kDesk);
    p.fillRect(image.rect(), gradient);
    // Keep the outer corner pixel exactly the desk colour: the designer
    // samples it to fill around the page.
    const int outerX = pageX == 0 ? size - 1 : 0;
    const int outerY = pageY == 0 ? size - 1 : 0;
    image.setPixelColor(outerX, outerY, kDesk);
    return image;
}

// A square resize handle of the report designer.
QImage handleSquare(int size) {
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(Qt::white);
    p.drawRect(0, 0, size - 1, size - 1);
    return image;
}

// A glyph on a round light badge, for handles that sit on top of items.
QImage badge(int size, ushort glyph, const QColor& color) {
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    drawGlyph(p, QRectF(0, 0, size, size), glyph, color, 0.6);
    return image;
}

// The stand-in picture of an image item in a report design.
QImage reportImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xee, 0xee, 0xee));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xbb, 0xbb, 0xbb), 1));
    p.drawRect(0, 0, size - 1, size - 1);
    drawGlyph(p, QRectF(0, 0, size, size), Picture, kLightGlyph, 0.6);
    return image;
}

// An entry of the icon list: a white rounded frame.
QImage iconListItem(int size) {
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 4, 4);
    return image;
}

// The program's logo for the start animation and the about box: an archive
// glyph on a blue rounded tile beside the short name.
QImage logoImage() {
    const int w = 140;
    const int h = 88;
    QImage image = blank(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(2, 6, 76, 76), 14, 14);
    drawGlyph(p, QRectF(2, 6, 76, 76), Archive, Qt::white, 0.6);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kAccentDark);
    p.drawText(QRectF(80, 0, w - 80, h), Qt::AlignCenter, QStringLiteral("HX"));
    return image;
}

// The main window's logo button (88 x 44, drawn stretched over the button):
// the logo's tile and short name, a lighter tile when hovered.
QImage logoButton(bool hovered) {
    const int w = 88;
    const int h = 44;
    QImage image = blank(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hovered ? kAccent.lighter(115) : kAccent);
    p.drawRoundedRect(QRectF(4, 4, 36, 36), 7, 7);
    drawGlyph(p, QRectF(4, 4, 36, 36), Archive, Qt::white, 0.6);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(hovered ? kAccent : kAccentDark);
    p.drawText(QRectF(42, 0, w - 42, h), Qt::AlignCenter, QStringLiteral("HX"));
    return image;
}

struct ImageFile {
    const char* name;
    std::function<QImage()> draw;
};

std::vector<ImageFile> imageFiles() {
    const int frame = 8;
    return {
        // Command icons.
        {"logo.png", logoImage},
        {"logo1.png", [] { return logoButton(false); }},
        {"logo1h.png", [] { return logoButton(true); }},
        {"shon.png", [] { return glyphImage(32, Eye, kDarkGlyph); }},
        {"shoff.png", [] { return glyphImage(32, EyeSlash, kLightGlyph); }},
        {"rszbut.png", [] { return glyphImage(32, ArrowsAlt, kDarkGlyph); }},
        {"tagson.png", [] { return glyphImage(32, Tags, kAccent); }},
        {"tags.png", [] { return glyphImage(32, Tags, kMidGlyph); }},
        {"text-bold.png", [] { return glyphImage(32, Bold, kDarkGlyph); }},
        {"text-italic.png", [] { return glyphImage(32, Italic, kDarkGlyph); }},
        {"text-under.png", [] { return glyphImage(32, Underline, kDarkGlyph); }},
        {"text-left.png", [] { return glyphImage(32, AlignLeft, kDarkGlyph); }},
        {"text-right.png", [] { return glyphImage(32, AlignRight, kDarkGlyph); }},
        {"text-center.png", [] { return glyphImage(32, AlignCenter, kDarkGlyph); }},
        // Tile lists: containers of several widths and the tiles.
        {"lmcont.png", [] { return containerImage(220, 300); }},
        {"lmcont100.png", [] { return containerImage(100, 300); }},
        {"lmcont160.png", [] { return containerImage(160, 300); }},
        {"lmcont190.png", [] { return containerImage(190, 300); }},
        {"lmcont300.png", [] { return containerImage(300, 300); }},
        {"lmitem.png", [] { return tileImage(150, 26); }},
        {"lmitembig.png", [] { return tileImage(220, 48); }},
        // Icon list.
        {"ilitem.png", [] { return iconListItem(64); }},
        {"ilcont.png", [] { return containerImage(256, 192); }},
        // Statistics kinds.
        {"statcomp32.png", [] { return glyphImage(32, Table, kAccent); }},
        {"pchart32.png", [] { return glyphImage(32, PieChart, kAccent); }},
        {"lchart32.png", [] { return glyphImage(32, LineChart, kAccent); }},
        {"cchart32.png", [] { return glyphImage(32, BarChart, kAccent); }},
        {"sum32.png", [] { return glyphImage(32, PlusSquare, kAccent); }},
        {"average32.png", [] { return glyphImage(32, BalanceScale, kAccent); }},
        {"formula32.png", [] { return glyphImage(32, Calculator, kAccent); }},
        {"script32.png", [] { return glyphImage(32, Code, kAccent); }},
        // Report page frame: sides, then corners.
        {"repage-left.png", [=] { return framePiece(frame, 32, QPointF(0, 0), QPointF(frame, 0)); }},
        {"repage-right.png", [=] { return framePiece(frame, 32, QPointF(frame, 0), QPointF(0, 0)); }},
        {"repage-top.png", [=] { return framePiece(32, frame, QPointF(0, 0), QPointF(0, frame)); }},
        {"repage-bot.png", [=] { return framePiece(32, frame, QPointF(0, frame), QPointF(0, 0)); }},
        {"repage-lt.png", [=] { return frameCorner(frame, frame, frame); }},
        {"repage-rt.png", [=] { return frameCorner(frame, 0, frame); }},
        {"repage-lb.png", [=] { return frameCorner(frame, frame, 0); }},
        {"repage-rb.png", [=] { return frameCorner(frame, 0, 0); }},
        // Report designer handles and markers.
        {"scale-s.png", [] { return handleSquare(8); }},
        {"rotate-s.png", [] { return badge(16, Repeat, kDarkGlyph); }},
        {"move-s.png", [] { return badge(16, Arrows, kDarkGlyph); }},
        {"scale-i.png", [] { return glyphImage(16, Expand, kDarkGlyph); }},
        {"scale-res-i.png", [] { return glyphImage(16, Compress, kDarkGlyph); }},
        {"datafield-i.png", [] { return glyphImage(16, Database, kAccent); }},
        {"datafieldtitle-i.png", [] { return glyphImage(16, Tag, kAccent); }},
        {"repimage.png", [] { return reportImage(64); }},
        // Arrows of combo boxes and the category tree.
        {"darrow.png", [] { return glyphImage(12, AngleDown, kDarkGlyph, 1.0); }},
        {"darrowh2.png", [] { return glyphImage(12, AngleDown, kAccent, 1.0); }},
        {"darrowhv.png", [] { return glyphImage(12, AngleRight, kDarkGlyph, 1.0); }},
        {"darrowh.png", [] { return glyphImage(12, AngleDown, kDarkGlyph, 1.0); }},
        // Chevrons of the entry form's combo and date boxes, in both
        // spellings the sheets use.
        {"font-awesome_4-7-0_chevron-down_400_0_4fadd8_none.png",
         [] { return glyphImage(20, ChevronDown, kAccent, 0.7); }},
        {"font-awesome_4-7-0_chevron-down_400_0_4fadd8_none - Copy.png",
         [] { return glyphImage(20, ChevronDown, kAccentDark, 0.7); }},
        {"ont-awesome_4-7-0_chevron-down_400_0_4fadd8_none.png",
         [] { return glyphImage(20, ChevronDown, kAccent, 0.7); }},
        {"ont-awesome_4-7-0_chevron-down_400_0_4fadd8_none - Copy.png",
         [] { return glyphImage(20, ChevronDown, kAccentDark, 0.7); }},
        // The list indicator's image: deliberately empty; the sheets' later
        // rules draw the box of rows that have a check state.
        {"asdfasfdasdbar.png", [] { return blank(12, 12); }},
        // Stand-in for a missing picture.
        {"noimage.png",
         [] {
             QImage image(128, 128, QImage::Format_ARGB32);
             image.fill(QColor(235, 235, 235));
             QPainter p(&image);
             p.setPen(QPen(QColor(170, 170, 170), 4));
             p.drawRect(20, 20, 88, 88);
             p.drawLine(20, 108, 108, 20);
             return image;
         }},
    };
}

} // namespace style_images

int main(int argc, char** argv) {
    using namespace style_images;
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: hx_stylepainter <output folder> <icon font file>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "hx_stylepainter: cannot create %s\n", argv[1]);
        return 1;
    }
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    if (fontId < 0 || families.isEmpty()) {
        std::fprintf(stderr, "hx_stylepainter: cannot load the icon font %s\n", argv[2]);
        return 1;
    }
    g_iconFamily = families.first();
    for (const ImageFile& picture : imageFiles()) {
        const QString name = QString::fromUtf8(picture.name);
        if (!picture.draw().save(out.filePath(name), "PNG")) {
            std::fprintf(stderr, "hx_stylepainter: cannot write %s\n", picture.name);
            return 1;
        }
    }
    QVector<QPair<QString, QImage>> more = reportImages(g_iconFamily);
    more += controlIcons(g_iconFamily);
    for (const auto& picture : more) {
        const QString path = out.filePath(picture.first);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !picture.second.save(path, "PNG")) {
            std::fprintf(stderr, "hx_stylepainter: cannot write %s\n", qPrintable(picture.first));
            return 1;
        }
    }
    for (const auto& picture : collectionIcons(g_iconFamily)) {
        if (!picture.second.save(out.filePath(picture.first), "PNG")) {
            std::fprintf(stderr, "hx_stylepainter: cannot write %s\n", qPrintable(picture.first));
            return 1;
        }
    }
    return 0;
}
