#include "tools/stylepainter/CollectionIcons.h"

#include "tools/stylepainter/Canvas.h"

#include <QPainter>

// Named, not anonymous: the tool's sources are compiled as one unit.
namespace collection_icons {

constexpr int kIconSide = 96; // the largest size a database icon is stored at
constexpr int kPageSide = 32;

enum Glyph : ushort {
    Envelope = 0xf0e0,
    Book = 0xf02d,
    Archive = 0xf187,
    Home = 0xf015,
    ListAlt = 0xf022,
    PuzzlePiece = 0xf12e,
    Search = 0xf002,
};

QImage blank(int side) {
    return canvas::transparent(side, side);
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

// The icon sets of the collection kinds: the file word, the number of
// files and the glyph the set's tiles show.
struct SetPicture {
    const char* word;
    int count;
    ushort glyph;
};

const SetPicture kSets[] = {
    {"watch", 8, 0xf017},  {"wine", 5, 0xf000},   {"car", 5, 0xf1b9},     {"moto", 3, 0xf21c},
    {"insects", 5, 0xf188}, {"bot", 4, 0xf0fc},   {"caps", 2, 0xf111},    {"cam", 6, 0xf030},
    {"antiq", 7, 0xf19c},  {"cactus", 4, 0xf06c}, {"plant", 6, 0xf06c},   {"herb", 1, 0xf18c},
    {"keys", 2, 0xf084},   {"canister", 1, 0xf187}, {"book", 16, Book},    {"comics", 3, 0xf0e6},
    {"duck", 3, 0xf1b0},   {"gnome", 2, 0xf1ae},  {"rock", 4, 0xf219},    {"model", 10, 0xf1b2},
    {"money", 2, 0xf0d6},  {"coin", 4, 0xf155},   {"stamp", 7, Envelope}, {"movie", 3, 0xf008},
    {"music", 5, 0xf001},  {"record", 5, 0xf192}, {"marble", 2, 0xf111},  {"medal", 3, 0xf091},
    {"shell", 6, 0xf1ce},  {"sign", 2, 0xf040},   {"globe", 3, 0xf0ac},   {"gun", 4, 0xf05b},
    {"weapon", 4, 0xf0e7}, {"barbie", 2, 0xf182}, {"bear", 3, 0xf1b0},    {"toy", 3, 0xf1ae},
    {"pnt", 3, 0xf1fc},    {"clt", 11, 0xf290},   {"spi", 5, 0xf1e3},     {"spc", 4, 0xf0c5},
    {"soft", 6, 0xf108},   {"games", 11, 0xf11b},
};

// Tiles of one set differ by hue, so a set's icons tell apart.
QColor setColour(int set, int n) {
    return QColor::fromHsv((set * 37 + n * 29) % 360, 150, 175);
}

} // namespace collection_icons

QVector<QPair<QString, QImage>> collectionIcons(const QString& iconFamily) {
    using namespace collection_icons;
    const QColor blue(0x2e, 0x6d, 0xa4);
    QVector<QPair<QString, QImage>> pictures;
    for (int set = 0; set < int(sizeof(kSets) / sizeof(kSets[0])); ++set) {
        for (int n = 1; n <= kSets[set].count; ++n) {
            const QString name =
                QStringLiteral("ct%1%2.png").arg(QLatin1String(kSets[set].word)).arg(n, 2, 10, QLatin1Char('0'));
            pictures.append({name, tile(kSets[set].glyph, setColour(set, n), iconFamily)});
        }
    }
    // The templates' own defaults replace the set tiles of the same name.
    const QVector<QPair<QString, QImage>> defaults = {
        {QStringLiteral("ctstamp06.png"), stamp(iconFamily)},
        {QStringLiteral("ctbook01.png"), tile(Book, blue, iconFamily)},
        {QStringLiteral("ctdef.png"), tile(Archive, QColor(0x5b, 0x8c, 0x3a), iconFamily)},
        {QStringLiteral("grp1.png"), page(Home, QColor(0x4f, 0xad, 0xd8), iconFamily)},
        {QStringLiteral("grp2.png"), page(ListAlt, QColor(0x4f, 0xad, 0xd8), iconFamily)},
        {QStringLiteral("grp3.png"), page(PuzzlePiece, QColor(0x4f, 0xad, 0xd8), iconFamily)},
        // The entry form's Web search tab.
        {QStringLiteral("grp5.png"), page(Search, QColor(0x4f, 0xad, 0xd8), iconFamily)},
        // The three ways of the "Create New" chooser: gallery, built-in kind, existing database.
        {QStringLiteral("new-web.png"), tile(0xf0ac, QColor(0x4f, 0xad, 0xd8), iconFamily)},
        {QStringLiteral("new-gen.png"), tile(0xf0d0, QColor(0x5b, 0x8c, 0x3a), iconFamily)},
        {QStringLiteral("new-db.png"), tile(0xf1c0, QColor(0x8e, 0x5b, 0xa6), iconFamily)},
    };
    for (const auto& picture : defaults) {
        pictures.append(picture);
    }
    return pictures;
}
