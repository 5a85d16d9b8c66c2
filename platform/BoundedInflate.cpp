/*
 * Runs zlib's inflate through a 64 KB stack buffer, checking each chunk against the bound before
 * it reaches the caller's array, and reports how the stream ended.
 */
#include "platform/BoundedInflate.h"

#include <zlib.h>

namespace hxplatform {

Inflated inflateBounded(const QByteArray& packed, int offset, int windowBits, qint64 maxBytes, bool members,
                        QByteArray* out) {
    Inflated outcome;
    if (offset < 0 || offset > packed.size()) {
        return outcome;
    }
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) {
        return outcome;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData() + offset));
    stream.avail_in = uInt(packed.size() - offset);
    // Bytes already in out do not count towards the bound.
    const qint64 start = out->size();
    char buffer[64 * 1024];
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        const int result = inflate(&stream, Z_NO_FLUSH);
        const qint64 produced = qint64(sizeof buffer - stream.avail_out);
        // Tested before the append: with maxBytes 100000, a full first chunk of 65536 is kept, and
        // a full second, making 131072, is not.
        if (out->size() - start + produced > maxBytes) {
            outcome.kind = Inflated::OverLimit;
            break;
        }
        out->append(buffer, int(produced));
        if (result == Z_STREAM_END) {
            outcome.kind = Inflated::Ended;
            if (members && stream.avail_in > 0 && inflateReset(&stream) == Z_OK) {
                outcome.kind = Inflated::Broken; // until the next member ends too
                continue;
            }
            break;
        }
        // Spent input with a full buffer is not yet the end, since zlib may still hold output;
        // another pass fetches it.
        if (result != Z_OK || (stream.avail_in == 0 && stream.avail_out > 0)) {
            break; // not such a stream, damaged, or the input ends inside it
        }
    }
    outcome.left = stream.avail_in;
    inflateEnd(&stream);
    return outcome;
}

} // namespace hxplatform
