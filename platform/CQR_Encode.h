#pragma once
// The QR Code encoder of report and card items (ISO/IEC 18004), on
// libqrencode. One object encodes one text and then holds the symbol.

#include <QByteArray>
#include <QVector>

class CQR_Encode {
public:
    CQR_Encode() = default;

    // Encodes `source` (sourceLength bytes, or up to its terminating zero
    // when sourceLength is 0 or less) as 8-bit data at the error correction
    // level (0 L, 1 M, 2 Q, 3 H) in the smallest version from `version` up
    // (0: the smallest that fits). autoExtent and maskingNo are taken for
    // the interface: the library always extends the version as needed and
    // chooses the mask itself. 1 on success; 0 for an empty or missing
    // source or one too long for version 40, and then no symbol is held.
    int EncodeData(int level, int version, int autoExtent, int maskingNo, const char* source, int sourceLength);

    // The symbol's side in modules (0 when none is held).
    int side() const { return m_side; }
    // Whether the module in column x and row y is dark.
    bool isDark(int x, int y) const;
    // The symbol's version (1 to 40; 0 when none is held).
    int version() const { return m_version; }

private:
    int m_side = 0;
    int m_version = 0;
    QVector<bool> m_modules; // row by row
};
