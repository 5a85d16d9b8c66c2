// Barcode and QR Code images of barcode items: the text in the local 8-bit
// encoding, encoded by the kind's encoder and drawn by its renderer in the
// item's colour.
#include "reports/CREPageItem.h"

#include "platform/CQR_Encode.h"
#include "reports/BarcodeEncoders.h"
#include "reports/BarcodeSymbols.h"

#include <QPainter>
#include <memory>

namespace {

using Encode = int (*)(const char*, QByteArray&);

struct LinearKind {
    Encode encode;
    LinearStyle style;
    bool interleaved; // Interleaved 2 of 5 draws its modules and prints the text
};

// Kinds 1 to 10; kind 0 is QR Code.
const LinearKind linearKinds[] = {
    {Codabar, LinearStyle::Codabar, false}, {Code128b, LinearStyle::Code128, false},
    {Code39, LinearStyle::Code39, false},   {Code93, LinearStyle::Code93, false},
    {EAN13, LinearStyle::Ean, false},       {EAN8, LinearStyle::Ean, false},
    {Interleaved2of5, LinearStyle::Ean, true}, {MSI, LinearStyle::Msi, false},
    {Postnet, LinearStyle::Ean, false},     {UPCa, LinearStyle::Ean, false},
};

constexpr int kPostnetKind = 9;

} // namespace

QImage CREPageItem::drawBarcode(const QString& text, int kind, const QColor& color) {
    return barcodePainting(text, kind, color).toImage();
}

BarcodePainting CREPageItem::barcodePainting(const QString& text, int kind, const QColor& color) {
    barcodeColor = color;
    if (kind == 0) {
        return qrCodePainting(text, color);
    }
    if (kind < 1 || kind > 10) {
        return {};
    }
    const LinearKind& linear = linearKinds[kind - 1];
    const QByteArray bytes = text.toLocal8Bit();
    QByteArray pattern;
    if (linear.encode(bytes.constData(), pattern) != 0) {
        return {};
    }
    if (linear.interleaved) {
        return paintInterleaved2of5(pattern, text);
    }
    return kind == kPostnetKind ? paintPostNet(pattern) : paintLinearBarcode(linear.style, pattern);
}

QImage CREPageItem::getQrCode(const QString& text, const QColor& color) {
    return qrCodePainting(text, color).toImage();
}

BarcodePainting CREPageItem::qrCodePainting(const QString& text, const QColor& color) {
    const QByteArray bytes = text.toLocal8Bit();
    auto encoder = std::make_shared<CQR_Encode>();
    if (encoder->EncodeData(0, 0, 1, -1, bytes.constData(), 0) != 1) {
        return {};
    }
    const int n = encoder->side();
    BarcodePainting painting;
    painting.size = QSize(10 * n, 10 * n);
    painting.format = QImage::Format_RGB32;
    // Ten pixels a module, as the image has always been drawn.
    painting.paint = [encoder, n, dark = QColor(color.rgb())](QPainter& painter) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                if (encoder->isDark(x, y)) {
                    painter.fillRect(10 * x, 10 * y, 10, 10, dark);
                }
            }
        }
    };
    return painting;
}
