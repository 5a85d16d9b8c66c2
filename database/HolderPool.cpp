#include "database/HolderPool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HX_HOLDER_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HX_HOLDER_BLOCKS 1
#endif
#endif

namespace {

#ifndef HX_HOLDER_BLOCKS
// Cells are multiples of 8 bytes, the alignment of every holder's members;
// a block of 8n + 4 bytes gets a cell of its own size, 4 bytes less: a type
// of that size is aligned to 4 at most (an Integer holder takes 12 bytes).
constexpr std::size_t kGrain = 8;
constexpr std::size_t kEvenSizes = HolderPool::kLargestShared / kGrain; // size n < kEvenSizes: cells of (n + 1) * 8 bytes
constexpr std::size_t kSizes = 2 * kEvenSizes; // size kEvenSizes + n: cells of n * 8 + 4 bytes

unsigned sizeIndexOf(std::size_t size) {
    // A cell holds the link to the next released one: 8 bytes at least.
    return size % kGrain == 4 && size > kGrain ? unsigned(kEvenSizes + size / kGrain)
                                               : unsigned((size + kGrain - 1) / kGrain - 1);
}

std::size_t cellOf(unsigned index) {
    return index < kEvenSizes ? (index + 1) * kGrain : (index - kEvenSizes) * kGrain + 4;
}
constexpr unsigned kOwnSlab = ~0u; // a slab holding one large block

// The head of a slab; its cells follow it.
struct Slab {
    Slab* prev;    // the slabs of its size with room
    Slab* next;
    void* freed;   // released cells, each holding the next
    char* unused;  // the first cell never given
    char* end;
    std::size_t live; // cells given and not released
    unsigned size;    // index into sizes, or kOwnSlab
    bool listed;      // in its size's list of slabs with room
};
constexpr std::size_t kHeader = (sizeof(Slab) + 15) & ~std::size_t(15);

struct SizeSlabs {
    Slab* withRoom;
    Slab* spare; // an empty slab kept for the next cell
};

// All zero before any code runs, and never destroyed: holders may be
// released by the destructors of other static objects.
std::mutex poolLock;
SizeSlabs sizes[kSizes];
std::size_t liveBlocks;
std::size_t slabCount;

Slab* slabOf(void* block) {
    const std::uintptr_t mask = ~(std::uintptr_t(HolderPool::kSlabBytes) - 1);
    return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & mask);
}

void reset(Slab* slab, unsigned size) {
    slab->prev = nullptr;
    slab->next = nullptr;
    slab->freed = nullptr;
    slab->unused = reinterpret_cast<char*>(slab) + kHeader;
    slab->end = reinterpret_cast<char*>(slab) + HolderPool::kSlabBytes;
    slab->live = 0;
    slab->size = size;
    slab->listed = false;
}

void link(SizeSlabs& s, Slab* slab) {
    slab->prev = nullptr;
    slab->next = s.withRoom;
    if (s.withRoom) {
        s.withRoom->prev = slab;
    }
    s.withRoom = slab;
    slab->listed = true;
}

void unlink(SizeSlabs& s, Slab* slab) {
    if (slab->prev) {
        slab->prev->next = slab->next;
    } else {
        s.withRoom = slab->next;
    }
    if (slab->next) {
        slab->next->prev = slab->prev;
    }
    slab->prev = nullptr;
    slab->next = nullptr;
    slab->listed = false;
}

// A slab of `bytes` from the heap, aligned to kSlabBytes so that its head is
// found from any cell's address. Slabs stay below the C library's threshold
// for blocks of their own mapping, so they come from the heap, whose pages
// the large reads mark for huge pages.
Slab* takeSlab(std::size_t bytes, unsigned size) {
    void* memory = nullptr;
    if (posix_memalign(&memory, HolderPool::kSlabBytes, bytes) != 0 || !memory) {
        throw std::bad_alloc();
    }
    ++slabCount;
    auto* slab = static_cast<Slab*>(memory);
    reset(slab, size);
    return slab;
}

void giveBack(Slab* slab) {
    --slabCount;
    std::free(slab);
}
#endif

} // namespace

namespace HolderPool {

void* allocate(std::size_t size) {
#ifdef HX_HOLDER_BLOCKS
    return ::operator new(size);
#else
    if (size == 0) {
        size = 1;
    }
    const std::lock_guard<std::mutex> locked(poolLock);
    if (size > kLargestShared) {
        Slab* slab = takeSlab(kHeader + size, kOwnSlab);
        slab->live = 1;
        ++liveBlocks;
        return reinterpret_cast<char*>(slab) + kHeader;
    }
    const unsigned index = sizeIndexOf(size);
    const std::size_t cell = cellOf(index);
    SizeSlabs& s = sizes[index];
    Slab* slab = s.withRoom;
    if (!slab) {
        slab = s.spare ? s.spare : takeSlab(kSlabBytes, index);
        s.spare = nullptr;
        link(s, slab);
    }
    void* block = nullptr;
    if (slab->freed) {
        block = slab->freed;
        std::memcpy(&slab->freed, block, sizeof(void*)); // a cell may be aligned to 4 only
    } else {
        block = slab->unused;
        slab->unused += cell;
    }
    ++slab->live;
    ++liveBlocks;
    if (!slab->freed && std::size_t(slab->end - slab->unused) < cell) {
        unlink(s, slab);
    }
    return block;
#endif
}

void release(void* block) noexcept {
    if (!block) {
        return;
    }
#ifdef HX_HOLDER_BLOCKS
    ::operator delete(block);
#else
    Slab* slab = slabOf(block);
    const std::lock_guard<std::mutex> locked(poolLock);
    --liveBlocks;
    if (slab->size == kOwnSlab) {
        giveBack(slab);
        return;
    }
    SizeSlabs& s = sizes[slab->size];
    std::memcpy(block, &slab->freed, sizeof(void*));
    slab->freed = block;
    if (--slab->live == 0) {
        if (slab->listed) {
            unlink(s, slab);
        }
        if (s.spare) {
            giveBack(slab);
        } else {
            reset(slab, slab->size);
            s.spare = slab;
        }
        return;
    }
    if (!slab->listed) {
        link(s, slab);
    }
#endif
}

Figures figures() {
    Figures f;
#ifndef HX_HOLDER_BLOCKS
    const std::lock_guard<std::mutex> locked(poolLock);
    f.blocks = liveBlocks;
    f.slabs = slabCount;
#endif
    return f;
}

} // namespace HolderPool
