/*
 * Turns encoded barcode patterns into pictures in two steps. The fill functions build global
 * tables that map a pattern byte to a run of bars and spaces; the paint functions then look up
 * each byte, measure the symbol and return a BarcodePainting whose stored function draws it later.
 * The image functions at the end run such a painting on a QImage. Interleaved 2 of 5 bypasses the
 * tables, since its bytes are modules already. The colour is copied when a painting is made, but
 * the table glyphs are looked up again when it is drawn, so the tables must still be filled then.
 */
#include "reports/BarcodeSymbols.h"

#include "reports/BarcodeEncoders.h"
#include "reports/BarcodeGlyphs.h"

#include <QFont>
#include <QPainter>
#include <QRegularExpression>



QList<SBarSymbol> eanSymbolMap;
QList<SBarSymbol> msiSymbolMap;
QList<SBarSymbol> postnetSymbolMap;
QList<SBarSymbol> code128SymbolMap;
QList<SBarSymbol> code93SymbolMap;
QList<SBarSymbol> codabarSymbolMap;
QList<SBarSymbol> code39SymbolMap;

namespace {

constexpr int canvasWidth = 5000;
constexpr int canvasHeight = 150;
// Both text markers lie above 9, so the digit test in printsText rejects them; only longBars also
// lengthens the bars in render.
constexpr unsigned char longBars = 254;
constexpr unsigned char noText = 255;

// Converts the characters '1' and '0' to the byte values 1 and 0 that the painters compare with.
// The count is kept in one byte, so a glyph must not exceed 255 modules.
SBarSymbol glyph(int key, const QByteArray& bits, int text) {
    SBarSymbol s;
    s.key = static_cast<unsigned char>(key);
    s.moduleCount = static_cast<unsigned char>(bits.size());
    s.modules.reserve(bits.size());
    for (char b : bits) {
        s.modules += char(b == '1' ? 1 : 0);
    }
    s.text = static_cast<unsigned char>(text);
    return s;
}

// Element widths in modules, bar first, as a module string.
QByteArray fromWidths(const char* widths) {
    QByteArray bits;
    for (int i = 0; widths[i]; ++i) {
        bits.append(widths[i] - '0', i % 2 == 0 ? '1' : '0');
    }
    return bits;
}

// Gives each digit several keys, one for each combination of bar pattern, bar length and printed
// text. Keys must stay unique across the whole table, because find returns the first match and a
// second entry would be unreachable.
void fillEan() {
    for (int d = 0; d < 10; ++d) {
        const char c = char('0' + d);
        // The offsets move the digit into letter ranges: for 0, key '0' is set A, 'A' set B, 'K'
        // set C, 'a' set A with long bars and 'k' set C with long bars.
        eanSymbolMap << glyph(c, glyphs::eanA[d], d) << glyph(c + 17, glyphs::eanB[d], d)
                     << glyph(c + 27, glyphs::eanC[d], d) << glyph(c + 49, glyphs::eanA[d], longBars)
                     << glyph(c + 59, glyphs::eanC[d], longBars)
                     << glyph(d <= 4 ? c + 37 : c + 64, QByteArray(13, '0'), d);
    }
    eanSymbolMap << glyph('(', "101", longBars) << glyph('*', "01010", longBars) << glyph(')', "010101", noText)
                 << glyph('+', "1011", noText) << glyph('!', "01", noText) << glyph(' ', "0000000", noText);
    const char addOnA[] = {34, 35, 36, 37, 38, 44, 46, 47, 58, 59};
    const char addOnB[] = {122, 61, 63, 64, 91, 92, 93, 95, 123, 125};
    // The array index is the digit, so key 34 draws 0 from set A and key 122 draws 0 from set B,
    // both with normal bars.
    for (int d = 0; d < 10; ++d) {
        eanSymbolMap << glyph(addOnA[d], glyphs::eanA[d], d) << glyph(addOnB[d], glyphs::eanB[d], d);
    }
}

void fillMsi() {
    msiSymbolMap << glyph('(', "110", noText);
    for (int d = 0; d < 10; ++d) {
        QByteArray bits;
        // The four bits of the digit go out highest first, three modules each: 5 is 0101 and
        // becomes 100 110 100 110.
        for (int b = 3; b >= 0; --b) {
            bits += (d >> b) & 1 ? "110" : "100";
        }
        msiSymbolMap << glyph('0' + d, bits, d);
    }
    msiSymbolMap << glyph(')', "1001", noText);
}

void fillPostnet() {
    postnetSymbolMap << glyph('(', "1", 0) << glyph(')', "1", 0);
    for (int d = 0; d < 10; ++d) {
        postnetSymbolMap << glyph('0' + d, glyphs::postnet[d], 0);
    }
}

// Several key ranges lead to the same 107 patterns, each with its own offset: keys 206, 211 and
// 251 all select value 106, the stop. A changed offset must keep the index within 0 to 106.
void fillCode128() {
    for (int key = 32; key <= 126; ++key) {
        code128SymbolMap << glyph(key, glyphs::code128[key - 32], key);
    }
    code128SymbolMap << glyph(194, glyphs::code128[0], ' ') << glyph(212, glyphs::code128[0], 212)
                     << glyph(252, glyphs::code128[0], 252);
    for (int key = 195; key <= 206; ++key) {
        code128SymbolMap << glyph(key, glyphs::code128[key - 100], key);
    }
    for (int key = 207; key <= 211; ++key) {
        code128SymbolMap << glyph(key, glyphs::code128[key - 105], key);
    }
    for (int key = 240; key <= 251; ++key) {
        code128SymbolMap << glyph(key, glyphs::code128[key - 145], key);
    }
    code128SymbolMap << glyph(255, fromWidths("211133"), 0);
}

void fillCode93() {
    static const char names[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    for (int v = 0; v < 43; ++v) {
        code93SymbolMap << glyph(names[v], glyphs::code93[v], names[v]);
    }
    // These keys reach patterns that have no character of their own in names; '=' is a second key
    // for value 38, the space. The stop glyph is the start pattern with one closing bar.
    code93SymbolMap << glyph('=', glyphs::code93[38], ' ') << glyph('!', glyphs::code93[43], '$')
                    << glyph('#', glyphs::code93[44], '%') << glyph('&', glyphs::code93[45], '/')
                    << glyph('@', glyphs::code93[46], '+') << glyph('(', glyphs::code93Start, 0)
                    << glyph(')', QByteArray(glyphs::code93Start) + '1', 0);
}

void fillCodabarAndCode39() {
    for (const glyphs::Keyed& g : glyphs::codabar) {
        codabarSymbolMap << glyph(g.key, fromWidths(g.modules), g.key);
    }
    for (const glyphs::Keyed& g : glyphs::code39) {
        // The text here is a space rather than 0, so printsText still accepts it and a blank is
        // drawn under these two glyphs.
        code39SymbolMap << glyph(g.key, g.modules, g.key == '*' || g.key == '=' ? ' ' : g.key);
    }
}

// How each table-driven renderer draws.
struct Style {
    const QList<SBarSymbol>* table;
    int capacity;       // modules painted per glyph
    bool digitText;     // EAN/UPC and MSI: `text` is a digit, 254 long bars
    bool gap;           // Codabar and Code 39: 4 pixels after each glyph
    int firstText;      // pattern positions whose character is printed
    int lastTextFromEnd; // ... up to length - this
    bool eanBlanks;     // modules 8 to 13 only advance
};

// The pointer refers into the table and is valid only until that table is changed or refilled.
const SBarSymbol* find(const QList<SBarSymbol>& table, unsigned char key) {
    for (const SBarSymbol& s : table) {
        if (s.key == key) {
            return &s;
        }
    }
    return nullptr;
}

// Must advance exactly as the drawing loop in render does, or the canvas would be too narrow or
// too wide for the bars.
int glyphWidth(const Style& style, const SBarSymbol& s) {
    const int painted = qMin<int>(s.moduleCount, style.capacity);
    const int advanced = style.eanBlanks ? qMin<int>(s.moduleCount, 13) : painted;
    return 2 * advanced + (style.gap ? 4 : 0);
}

bool printsText(const Style& style, const SBarSymbol& s, int position, int length) {
    if (style.digitText) {
        return s.text <= 9;
    }
    // Keeps start, check and stop characters out of the printed line. Code 128 uses 1 and 3: in a
    // pattern of 6 bytes, positions 1 to 3 are printed, while 0, 4 and 5 are not.
    if (position < style.firstText || position > length - style.lastTextFromEnd) {
        return false;
    }
    return s.text != 0;
}

// Measures the pattern first, so that an oversized symbol is refused before anything is drawn. An
// empty pattern is not refused: it gives a blank canvas 5 pixels wide.
BarcodePainting render(const Style& style, const QByteArray& pattern) {
    if (style.table->isEmpty()) {
        initializeSymbolMap();
        if (style.table->isEmpty()) {
            return {};
        }
    }
    int width = 0;
    for (char byte : pattern) {
        if (const SBarSymbol* s = find(*style.table, static_cast<unsigned char>(byte))) {
            width += glyphWidth(style, *s);
        }
    }
    // The 5 extra pixels leave room for the last character, whose text box can end to the right of
    // its bars. A Code 128 pattern of 226 bytes needs 225 * 22 + 26 + 5 = 4981 pixels and fits;
    // 227 bytes need 5003 and do not.
    if (width + 5 > canvasWidth) {
        return {}; // a cut symbol would read as another value, or not at all
    }
    const QColor color = barcodeColor;
    BarcodePainting painting;
    painting.size = QSize(width + 5, canvasHeight);
    // Everything is captured by value because the function outlives this call and the caller's
    // temporary Style. The copied Style still points to the global table.
    painting.paint = [style, pattern, color](QPainter& painter) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(color);
        int x = 0;
        for (int position = 0; position < pattern.size(); ++position) {
            const SBarSymbol* s = find(*style.table, static_cast<unsigned char>(pattern.at(position)));
            if (!s) {
                continue;
            }
            const int h = style.digitText && s->text == longBars ? 140 : 130;
            for (int m = 0; m < s->moduleCount; ++m) {
                if (m >= style.capacity) {
                    // EAN/UPC glyphs may declare up to 13 modules; those past
                    // the seventh are spaces.
                    if (!style.eanBlanks || m >= 13) {
                        break;
                    }
                    x += 2;
                    continue;
                }
                if (s->modules.at(m) == 1) {
                    painter.fillRect(x, 0, 2, h + 1, color);
                }
                x += 2;
            }
            if (printsText(style, *s, position, pattern.size())) {
                // By now x is the right edge of the glyph, so the text box is measured backwards
                // from it. An EAN digit of 7 modules covers x - 14 to x and its text starts at x -
                // 11.
                const int n = s->moduleCount;
                const QString text = style.digitText ? QString::number(s->text) : QString(QChar(s->text));
                const int left = style.gap ? x - n - 6 : x - n - 4;
                const int right = style.digitText ? x - 3 : (style.gap ? x + 1 : x + 3);
                const int align = style.digitText ? Qt::AlignLeft : Qt::AlignHCenter;
                painter.drawText(QRect(left, 130, right - left + 1, 20), align, text);
            }
            if (style.gap) {
                x += 4;
            }
        }
    };
    return painting;
}

} // namespace

void initializeSymbolMap() {
    for (QList<SBarSymbol>* table : {&eanSymbolMap, &msiSymbolMap, &postnetSymbolMap, &code128SymbolMap,
                                     &code93SymbolMap, &codabarSymbolMap, &code39SymbolMap}) {
        // Clearing first keeps a repeated call from appending every glyph a second time.
        table->clear();
    }
    fillEan();
    fillMsi();
    fillPostnet();
    fillCode128();
    fillCode93();
    fillCodabarAndCode39();
}

QImage BarcodePainting::toImage() const {
    // Leaves before a QPainter is opened on an empty image or an unset paint function is called,
    // which would throw.
    if (isNull()) {
        return QImage();
    }
    QImage image(size, format);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    return image;
}

BarcodePainting paintLinearBarcode(LinearStyle kind, const QByteArray& pattern) {
    // The capacities match the longest glyph of a symbology, such as 13 for the Code 128 stop; 255
    // sets no limit, as moduleCount cannot exceed it.
    switch (kind) {
    case LinearStyle::Ean:
        return render({&eanSymbolMap, 7, true, false, 0, 0, true}, pattern);
    case LinearStyle::Msi:
        return render({&msiSymbolMap, 12, true, false, 0, 0, false}, pattern);
    case LinearStyle::Code128:
        return render({&code128SymbolMap, 13, false, false, 1, 3, false}, pattern);
    case LinearStyle::Code93:
        return render({&code93SymbolMap, 10, false, false, 1, 4, false}, pattern);
    case LinearStyle::Codabar:
        return render({&codabarSymbolMap, 255, false, true, 0, 0, false}, pattern);
    case LinearStyle::Code39:
        return render({&code39SymbolMap, 255, false, true, 0, 0, false}, pattern);
    }
    return {};
}

BarcodePainting paintPostNet(const QByteArray& pattern) {
    if (postnetSymbolMap.isEmpty()) {
        initializeSymbolMap();
    }
    // Counts bars instead of pixels, as each takes a fixed 6: two one-bar guards and six digits of
    // 5 bars make 32 bars, 192 pixels. No bars at all gives a null painting.
    int bars = 0;
    for (char byte : pattern) {
        if (const SBarSymbol* s = find(postnetSymbolMap, static_cast<unsigned char>(byte))) {
            bars += qMin<int>(s->moduleCount, 5);
        }
    }
    if (bars == 0 || 6 * bars > canvasWidth) {
        return {};
    }
    const QColor color = barcodeColor;
    BarcodePainting painting;
    painting.size = QSize(6 * bars, 20);
    painting.paint = [pattern, color](QPainter& painter) {
        int x = 0;
        for (char byte : pattern) {
            const SBarSymbol* s = find(postnetSymbolMap, static_cast<unsigned char>(byte));
            for (int b = 0; s && b < s->moduleCount && b < 5; ++b) {
                // Half bars start at row 10 and full bars at row 0, so both end on the same
                // baseline at row 20.
                const int top = s->modules.at(b) == 1 ? 0 : 10;
                painter.fillRect(x + 2, top, 2, 20 - top, color);
                x += 6;
            }
        }
    };
    return painting;
}

BarcodePainting paintInterleaved2of5(const QByteArray& modules, QString text) {
    text.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    const QColor color = barcodeColor;
    BarcodePainting painting;
    painting.size = QSize(2 * modules.size() + 2, 80);
    // The width is copied into the function because the painting object itself is not captured.
    painting.paint = [modules, text, color, width = painting.size.width()](QPainter& painter) {
        for (int i = 0; i < modules.size(); ++i) {
            if (modules.at(i) == 1) {
                painter.fillRect(2 * i, 0, 2, 61, color);
            }
        }
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRect(0, 60, width, 20), Qt::AlignHCenter, text);
    };
    return painting;
}

QImage barEnaCodeToQimageEAN(const QByteArray& pattern) {
    return paintLinearBarcode(LinearStyle::Ean, pattern).toImage();
}

QImage barEnaCodeToQimageUNA(const QByteArray& pattern) {
    // Draws from the MSI table, so the pattern must come from the MSI encoder.
    return paintLinearBarcode(LinearStyle::Msi, pattern).toImage();
}

QImage barCodeToQimageCode128(const QByteArray& pattern) {
    return paintLinearBarcode(LinearStyle::Code128, pattern).toImage();
}

QImage barCodeToQimageCode93(const QByteArray& pattern) {
    return paintLinearBarcode(LinearStyle::Code93, pattern).toImage();
}

QImage barCodeToQimageCodabar(const QByteArray& pattern) {
    return paintLinearBarcode(LinearStyle::Codabar, pattern).toImage();
}

QImage barCodeToQimageCode39(const QByteArray& pattern) {
    return paintLinearBarcode(LinearStyle::Code39, pattern).toImage();
}

QImage barEnaCodeToQimagePostNet(const QByteArray& pattern) {
    return paintPostNet(pattern).toImage();
}

QImage barCodeToQimageInterleaved2of5(const QByteArray& modules, QString text) {
    return paintInterleaved2of5(modules, text).toImage();
}
