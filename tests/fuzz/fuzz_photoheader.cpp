// Feeds arbitrary bytes to the readers of a photo's header and layout: its
// EXIF Orientation (PictureOrientation.h), read from the bytes and from a
// file of them, and whether it is damaged (PictureDamage.h). Each stays
// within the bytes there are and gives a number from 1 to 8, the same from
// the bytes and the file.
#include "platform/PictureDamage.h"
#include "platform/PictureOrientation.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const int orientation = hxplatform::jpegOrientation(bytes);
    if (orientation < 1 || orientation > 8) {
        std::abort();
    }
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open()) {
        std::abort();
    }
    file.resize(0);
    file.seek(0);
    file.write(bytes);
    file.flush();
    if (hxplatform::jpegFileOrientation(file.fileName()) != orientation) {
        std::abort();
    }
    hxplatform::pictureDamage(bytes);
    return 0;
}
