#pragma once
// The memory of the records' value holders. A database holds one small
// holder per field of every record (some 1.8 million for 100,000 records),
// each a heap block of 24 to 80 bytes. The C library's heap adds a header of
// 8 bytes to each block and rounds it up to 16, a third more than the
// holders themselves, and every byte of it is a page touched on the read.
//
// The pool keeps holders of one size side by side in slabs of kSlabBytes,
// aligned to their size, with no header per holder: the slab a holder lies
// in is found from its address. A slab whose holders are all released goes
// back to the heap (one empty slab per size is kept for the next holder).
// Any thread may take and release holders; one lock guards the pool.
//
// In a build with the address or thread sanitizer every holder is a heap
// block of its own, so the sanitizers see each one.

#include <cstddef>

namespace HolderPool {

constexpr std::size_t kSlabBytes = std::size_t(32) << 10;
// Holders up to this size share slabs; a larger block gets a slab of its own.
constexpr std::size_t kLargestShared = 256;

// A block of `size` bytes, aligned to 8 bytes, or to 4 for a block of
// 8n + 4 bytes (n > 0), which no type of a stricter alignment has; throws
// std::bad_alloc when no memory is left.
void* allocate(std::size_t size);
// Releases a block allocate() gave; null is ignored.
void release(void* block) noexcept;

// What the pool holds now, for the tests and benchmarks.
struct Figures {
    std::size_t blocks = 0; // blocks given and not released
    std::size_t slabs = 0;  // slabs taken from the heap, the kept empty ones included
};
Figures figures();

} // namespace HolderPool
