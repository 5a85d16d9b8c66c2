// Barcode and QR Code images of barcode items. The encoders and renderers
// are not part of the program yet: every kind gives a null image, which the
// item drawing leaves out.
#include "reports/CREPageItem.h"

QImage CREPageItem::drawBarcode(const QString& text, int kind, const QColor& color) {
    Q_UNUSED(text)
    Q_UNUSED(kind)
    Q_UNUSED(color)
    return QImage();
}

QImage CREPageItem::getQrCode(const QString& text, const QColor& color) {
    Q_UNUSED(text)
    Q_UNUSED(color)
    return QImage();
}
