#pragma once

#include <QtGlobal>

class QImage;

// A raw 32-bit picture buffer that the image adjustment dialog edits.
//
// Pixels run line by line from the top, each line exactly width * 4 bytes,
// each pixel the bytes blue, green, red, alpha: the memory layout of a QImage
// in Format_ARGB32 on a little-endian machine. A new image is empty (no array,
// size 0 x 0).
//
// The image owns its array and frees it when it is destroyed; never delete[]
// `data` yourself. Allocation failures (and byte counts that do not fit an
// int) throw std::bad_alloc and leave the image as it was.
class CRAWImage {
public:
    CRAWImage() = default;
    ~CRAWImage();
    CRAWImage(const CRAWImage&) = delete;
    CRAWImage& operator=(const CRAWImage&) = delete;

    // Gives the image the size w x h, all bytes 255 (opaque white). Nothing
    // changes when w or h is 0.
    void New(int w, int h);
    // Copies the source's size and pixels; reuses the array when the size is
    // unchanged. Nothing changes when the source is empty.
    void CopyFrom(CRAWImage* src);
    // A new QImage (ARGB32) that shares the array without copying; null when
    // the image is empty. The caller deletes it; it is valid only while this
    // image keeps its array and size.
    QImage* toQImage();
    // Copies a picture into the image (converted to ARGB32); without
    // keepAlpha every alpha byte becomes 255. A null or empty source changes
    // nothing.
    void fromQImage(QImage* src, bool keepAlpha);

    // Byte count of a w x h buffer; throws std::bad_alloc for a negative size
    // or one beyond the int range.
    static int byteCount(int w, int h);

    uchar* data = nullptr;
    int width = 0;
    int height = 0;

private:
    void reallocate(int w, int h);
};
