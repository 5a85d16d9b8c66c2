#pragma once

class CRAWImage;

// Stateless pixel operations of the image adjustment dialog. Each reads one
// CRAWImage and writes another (never the same one). All colour arithmetic is
// integer fixed-point with 8-bit fractions.
//
// The colour operations and the flips write a destination that already has
// the source's size; when the sizes differ (or either image is empty) they
// leave the destination as it was. Rotate90 allocates its destination; Crop
// writes a destination the caller made with CRAWImage::New.
class CIPEffects {
public:
    CIPEffects() = delete;

    // Per-channel gain in percent (100 keeps a channel).
    static void ColorAdj(int kB, int kG, int kR, CRAWImage& src, CRAWImage& dst);
    // Hue shift in degrees; saturation and value in percent (100 keeps them);
    // with colorize every pixel takes the shift as its hue.
    static void HSVColorAdj(int hue, int sat, int val, bool colorize, CRAWImage& src, CRAWImage& dst);
    // Brightness offset and contrast in 1/200 units (0 and 200 keep the image).
    static void BRCColorAdj(int brightness, int contrast, CRAWImage& src, CRAWImage& dst);

    // Integer HSV: hue in 1/256 degree (0 to 92,159; -256 for black),
    // saturation 0 to 256, value 0 to 255.
    static void RGBtoHSV(int r, int g, int b, int& h, int& s, int& v);
    static void HSVtoRGB(int& r, int& g, int& b, int h, int s, int v);

    // Copies the part of src that starts at (x, y) into dst; destination pixels
    // with no source pixel keep their value. Note the order: destination first.
    static void Crop(int x, int y, CRAWImage& dst, CRAWImage& src);
    // Mirror left to right.
    static void FlipH(CRAWImage& src, CRAWImage& dst);
    // Mirror top to bottom.
    static void FlipW(CRAWImage& src, CRAWImage& dst);
    // Quarter turn; dst gets the swapped size.
    static void Rotate90(CRAWImage& src, CRAWImage& dst, bool clockwise);

    // Entries of a full turn of hue in 1/256 degree.
    static constexpr int FullTurn = 360 * 256;
};
