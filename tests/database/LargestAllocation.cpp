#include "tests/database/LargestAllocation.h"

#include "tests/common/PeakMemory.h"

#include <cstddef>

#if defined(__SANITIZE_THREAD__)
#define HX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HX_THREAD_SANITIZER 1
#endif
#endif

#if defined(__GLIBC__) && !defined(HX_ADDRESS_SANITIZER) && !defined(HX_THREAD_SANITIZER)
#define HX_COUNTED_HEAP 1
#endif

namespace {

// Per thread, so that another thread's allocations are not counted; plain
// values with constant initialisers, which need no allocation of their own.
thread_local bool t_watching = false;
thread_local std::size_t t_largest = 0;

inline void note(std::size_t bytes) {
    if (t_watching && bytes > t_largest) {
        t_largest = bytes;
    }
}

} // namespace

#ifdef HX_COUNTED_HEAP
// The GNU C library's own allocator, under the names it exports for this.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);

extern "C" void* malloc(std::size_t size) noexcept {
    note(size);
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
    note(size != 0 && count > std::size_t(-1) / size ? std::size_t(-1) : count * size);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) noexcept {
    note(size);
    return __libc_realloc(block, size);
}
#endif

namespace hxtest {

LargestAllocation::LargestAllocation() {
    t_largest = 0;
    t_watching = true;
}

LargestAllocation::~LargestAllocation() {
    t_watching = false;
}

bool LargestAllocation::available() {
#ifdef HX_COUNTED_HEAP
    return true;
#else
    return false;
#endif
}

qint64 LargestAllocation::bytes() const {
    return qint64(t_largest);
}

} // namespace hxtest
