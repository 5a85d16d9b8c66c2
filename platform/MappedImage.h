#pragma once
// A picture whose pixels lie in memory mapped for it, given back with the
// picture: the program's own copies of decoded pictures and the decoder's
// pictures in their memory files both hold their pixels so.

#include <QImage>

#include <cstddef>

namespace hxplatform {

// A picture of `width` x `height` 32-bit pixels in the `length` bytes
// mapped at `address`, rows without padding, which unmaps them once its
// last copy is gone. Null, the memory unmapped, when it cannot be made.
QImage imageOnMapping(void* address, size_t length, int width, int height, QImage::Format format);

} // namespace hxplatform
