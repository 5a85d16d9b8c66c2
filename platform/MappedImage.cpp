/*
 * Wraps mapped memory in a QImage that owns it from then on: Qt runs unmapPixels on the Mapping
 * record when the last copy goes, and the failure paths unmap at once.
 */
#include "platform/MappedImage.h"

#include <sys/mman.h>

#include <new>

namespace hxplatform {

namespace {

struct Mapping {
    void* address = nullptr;
    size_t length = 0;
};

void unmapPixels(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

} // namespace

QImage imageOnMapping(void* address, size_t length, int width, int height, QImage::Format format) {
    // Not thrown: the decoder runs under an address-space limit.
    auto* mapping = new (std::nothrow) Mapping{address, length};
    if (!mapping) {
        munmap(address, length);
        return QImage();
    }
    // Rows are width * 4 bytes apart, so 100 x 50 pixels need a length of at least 20000.
    QImage image(static_cast<uchar*>(address), width, height, width * 4, format, unmapPixels, mapping);
    if (image.isNull()) {
        unmapPixels(mapping);
    }
    return image;
}

} // namespace hxplatform
