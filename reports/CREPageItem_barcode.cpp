// Barcode and QR Code images of barcode items: the text in the local 8-bit
// encoding, encoded by the kind's encoder and drawn by its renderer in the
// item's colour.
#include "reports/CREPageItem.h"

#include "platform/CQR_Encode.h"
#include "reports/BarcodeEncoders.h"
#include "reports/BarcodeSymbols.h"

namespace {

using Encode = int (*)(const char*, QByteArray&);
using Render = QImage (*)(const QByteArray&);

struct LinearKind {
    Encode encode;
    Render render; // null for Interleaved 2 of 5, which also prints the text
};

// Kinds 1 to 10; kind 0 is QR Code.
const LinearKind linearKinds[] = {
    {Codabar, barCodeToQimageCodabar},   {Code128b, barCodeToQimageCode128}, {Code39, barCodeToQimageCode39},
    {Code93, barCodeToQimageCode93},     {EAN13, barEnaCodeToQimageEAN},     {EAN8, barEnaCodeToQimageEAN},
    {Interleaved2of5, nullptr},          {MSI, barEnaCodeToQimageUNA},       {Postnet, barEnaCodeToQimagePostNet},
    {UPCa, barEnaCodeToQimageEAN},
};

} // namespace

QImage CREPageItem::drawBarcode(const QString& text, int kind, const QColor& color) {
    barcodeColor = color;
    if (kind == 0) {
        return getQrCode(text, color);
    }
    if (kind < 1 || kind > 10) {
        return QImage();
    }
    const LinearKind& linear = linearKinds[kind - 1];
    const QByteArray bytes = text.toLocal8Bit();
    QByteArray pattern;
    if (linear.encode(bytes.constData(), pattern) != 0) {
        return QImage();
    }
    return linear.render ? linear.render(pattern) : barCodeToQimageInterleaved2of5(pattern, text);
}

QImage CREPageItem::getQrCode(const QString& text, const QColor& color) {
    const QByteArray bytes = text.toLocal8Bit();
    CQR_Encode encoder;
    if (encoder.EncodeData(0, 0, 1, -1, bytes.constData(), 0) != 1) {
        return QImage();
    }
    const int n = encoder.side();
    QImage image(n, n, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb dark = color.rgb();
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (encoder.isDark(x, y)) {
                image.setPixel(x, y, dark);
            }
        }
    }
    return image.scaled(10 * n, 10 * n, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
