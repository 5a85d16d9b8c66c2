#pragma once
// The largest block the calling thread asks the heap for while a watch
// lives: what a reader allocates for a length a file states, measured
// rather than taken from what the reader says it charges. Counted at the
// heap's entry points of this test executable, which stand in front of the
// GNU C library's own and hand every request on to it. Not in a build with
// a sanitizer, whose allocator stands there instead.

#include <QtGlobal>

namespace hxtest {

class LargestAllocation {
public:
    LargestAllocation();
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    // Whether the heap's requests are counted in this build.
    static bool available();
    // The largest single request of this thread since the watch began, in
    // bytes (0 when none, or when not available()).
    qint64 bytes() const;
};

} // namespace hxtest
