#pragma once
// The glyph tables of the linear barcodes and the renderers that draw a
// pattern (BarcodeEncoders.h) as an image: each pattern byte selects a glyph,
// a run of modules 2 pixels wide, drawn in barcodeColor on white, with the
// human-readable characters below. The tables are process-wide and filled on
// first use; like barcodeColor they serve the GUI thread only.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QPainter;

// One glyph. `modules` holds 1 for a bar and 0 for a space (POSTNET: 1 a
// full bar, 0 a half bar). `text` is what is printed below: in the EAN/UPC
// and MSI tables the digit 0 to 9, 254 for none with long bars, 255 for
// none; in the others the Latin-1 character shown, 0 for none.
struct SBarSymbol {
    unsigned char key = 0;
    unsigned char moduleCount = 0;
    QByteArray modules;
    unsigned char text = 0;
};

extern QList<SBarSymbol> eanSymbolMap;
extern QList<SBarSymbol> msiSymbolMap;
extern QList<SBarSymbol> postnetSymbolMap;
extern QList<SBarSymbol> code128SymbolMap;
extern QList<SBarSymbol> code93SymbolMap;
extern QList<SBarSymbol> codabarSymbolMap;
extern QList<SBarSymbol> code39SymbolMap;

// Empties and fills all seven tables.
void initializeSymbolMap();

// A symbol as drawing commands, so that a printer or a PDF gets its bars as
// shapes and its characters as text: `paint` draws what the renderer's image
// holds onto a white canvas of `size` pixels, in the colour barcodeColor had
// when the painting was made. Null (empty size) where the image is null.
struct BarcodePainting {
    QSize size;
    QImage::Format format = QImage::Format_ARGB32;
    std::function<void(QPainter&)> paint;

    bool isNull() const { return size.isEmpty() || !paint; }
    // The image of the painting: white, then painted; null for a null painting.
    QImage toImage() const;
};

// The table-driven linear symbologies.
enum class LinearStyle { Ean, Msi, Code128, Code93, Codabar, Code39 };

// The paintings of the renderers below (Ean: EAN-13, EAN-8 and UPC-A; Msi:
// MSI), with the same limits.
BarcodePainting paintLinearBarcode(LinearStyle kind, const QByteArray& pattern);
BarcodePainting paintPostNet(const QByteArray& pattern);
BarcodePainting paintInterleaved2of5(const QByteArray& modules, QString text);

// The renderers. A byte without a glyph is passed over. The images have no
// quiet zone. A symbol wider than the 5,000-pixel canvas gives a null image.
QImage barEnaCodeToQimageEAN(const QByteArray& pattern);
QImage barEnaCodeToQimageUNA(const QByteArray& pattern);
QImage barEnaCodeToQimagePostNet(const QByteArray& pattern);
QImage barCodeToQimageCode128(const QByteArray& pattern);
QImage barCodeToQimageCode93(const QByteArray& pattern);
QImage barCodeToQimageCodabar(const QByteArray& pattern);
QImage barCodeToQimageCode39(const QByteArray& pattern);
// `modules`: one byte per module (1 a bar); `text`: its digits are printed below.
QImage barCodeToQimageInterleaved2of5(const QByteArray& modules, QString text);
