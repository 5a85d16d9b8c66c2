#pragma once
// Inflating a compressed body from outside (a network reply's, a database
// file's packed document) into at most a given number of bytes: a few
// kilobytes of deflate can stand for gigabytes, so what is inflated is
// counted as it comes and the inflating stops at the bound.

#include <QByteArray>
#include <QtGlobal>

namespace hxplatform {

struct Inflated {
    enum Kind {
        Ended,     // the stream (every member, when asked for) ended
        OverLimit, // it inflates past the bound
        Broken,    // no stream of that kind, damaged, or cut short
    };
    Kind kind = Broken;
    qint64 left = 0; // bytes of `packed` after the end of the last stream read
};

// Appends to `out` what `packed` from `offset` on inflates to, never more
// than `maxBytes` in all (what is appended when the bound is met is partial:
// the caller drops it). `windowBits` is zlib's: 15 for a zlib stream,
// 15 + 32 for a zlib or gzip one told apart by its header, -15 for raw
// deflate. With `members`, gzip members that follow one another are read
// one after another.
Inflated inflateBounded(const QByteArray& packed, int offset, int windowBits, qint64 maxBytes, bool members,
                        QByteArray* out);

} // namespace hxplatform
