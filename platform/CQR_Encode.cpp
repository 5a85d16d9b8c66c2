/*
 * Turns text into a square grid of dark and light modules through libqrencode, copying the
 * library's result into the object so that isDark can be asked after the library's symbol is
 * freed.
 */
#include "platform/CQR_Encode.h"

#include <qrencode.h>

#include <cstring>
#include <memory>

int CQR_Encode::EncodeData(int level, int version, int autoExtent, int maskingNo, const char* source,
                           int sourceLength) {
    Q_UNUSED(autoExtent);
    Q_UNUSED(maskingNo);
    // Cleared ahead of every early return, so a failed call leaves no earlier symbol behind.
    m_side = 0;
    m_version = 0;
    m_modules.clear();
    if (!source) {
        return 0;
    }
    const int length = sourceLength > 0 ? sourceLength : int(std::strlen(source));
    if (length <= 0) {
        return 0;
    }
    static const QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    // Out-of-range levels are clamped: -1 gives L, 7 gives H.
    const QRecLevel recLevel = levels[qBound(0, level, 3)];
    // Data that holds zero bytes needs the explicit length of the 8-bit call.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        sourceLength > 0 ? QRcode_encodeData(length, reinterpret_cast<const unsigned char*>(source),
                                             qBound(0, version, 40), recLevel)
                         : QRcode_encodeString(source, qBound(0, version, 40), recLevel, QR_MODE_8, 1),
        QRcode_free);
    if (!code) {
        return 0; // too long for version 40, or out of memory
    }
    m_side = code->width;
    m_version = code->version;
    m_modules.resize(m_side * m_side);
    for (int i = 0; i < m_modules.size(); ++i) {
        // Only the lowest bit of a libqrencode module byte tells dark from light; the others
        // describe its role.
        m_modules[i] = (code->data[i] & 1) != 0;
    }
    return 1;
}

bool CQR_Encode::isDark(int x, int y) const {
    // Without the x check, x = 21 in a 21-module symbol would read the next row's first module.
    if (x < 0 || y < 0 || x >= m_side || y >= m_side) {
        return false;
    }
    return m_modules.at(y * m_side + x);
}
