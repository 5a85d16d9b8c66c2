#include "database/ReadHeapReserve.h"

#include <cstdlib>

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <sys/mman.h>
#include <unistd.h>
#define HX_HEAP_RESERVE 1
#endif

namespace {

#ifdef HX_HEAP_RESERVE
constexpr quintptr kHugePage = quintptr(2) << 20;

// A block of this size is served by a mapping of its own; freeing it raises
// the C library's dynamic threshold above kBlockBytes (it follows the largest
// such block freed, up to 32 MiB), so the blocks below come from the heap.
constexpr size_t kRaiseThresholdBytes = size_t(31) << 20;

// Marks the whole huge pages inside [from, to); false when the system
// refuses the mark (no transparent huge pages).
bool markHugePages(quintptr from, quintptr to) {
    const quintptr first = (from + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr last = to & ~(kHugePage - 1);
    return last <= first || madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0;
}
#endif

} // namespace

ReadHeapReserve::ReadHeapReserve(qint64 expectedBytes) {
#ifdef HX_HEAP_RESERVE
    if (expectedBytes < kLeastBytes) {
        return;
    }
    std::free(std::malloc(kRaiseThresholdBytes));
    m_left = expectedBytes;
    reserveBlock();
#else
    Q_UNUSED(expectedBytes);
#endif
}

quintptr ReadHeapReserve::heapEnd() {
#ifdef HX_HEAP_RESERVE
    return quintptr(sbrk(0));
#else
    return 0;
#endif
}

void ReadHeapReserve::reserveBlock() {
#ifdef HX_HEAP_RESERVE
    m_left -= kBlockBytes;
    void* block = std::malloc(size_t(kBlockBytes));
    if (!block) {
        m_left = 0;
        return;
    }
    const quintptr from = quintptr(block);
    const quintptr to = from + quintptr(kBlockBytes);
    // A block above the heap's end was given a mapping of its own (the heap
    // could not grow there, or another threshold was set): its pages go back
    // to the system when it is freed, so it reserves nothing; the next
    // growth tries again.
    if (to <= heapEnd()) {
        if (markHugePages(from, to)) {
            m_marked += qint64(kBlockBytes);
        } else {
            m_left = 0;
        }
    }
    std::free(block);
    m_end = heapEnd();
#endif
}
