#pragma once
// Reading a large database allocates its records in a great many small heap
// blocks. On a heap that grows while it reads (as in a program that has just
// started), every new 4 KiB page is faulted in by its first write: some
// 30,000 faults for 100,000 records, the larger part of the read on a
// virtual machine, where a fault is costly. A ReadHeapReserve keeps the heap
// ahead of the read with blocks marked for transparent huge pages: each is
// taken from the heap, marked and freed at once, so the read's next blocks
// are carved out of memory that the system faults in 2 MiB at a time.
//
// Nothing stays allocated and no memory is written: the marks only change
// how the system backs pages the heap already owns. Linux with the GNU C
// library only; elsewhere (and where the system refuses the mark) it does
// nothing.

#include <QtGlobal>

class ReadHeapReserve {
public:
    // `expectedBytes`: about what the read will allocate. Reads smaller than
    // kLeastBytes reserve nothing.
    explicit ReadHeapReserve(qint64 expectedBytes);

    // Called as the read goes on (after each record): once the heap has grown
    // past the last block, marks another, until `expectedBytes` are marked.
    void follow() {
        if (m_left > 0 && heapEnd() > m_end) {
            reserveBlock();
        }
    }

    // Bytes marked for huge pages so far.
    qint64 markedBytes() const { return m_marked; }

    static constexpr qint64 kLeastBytes = qint64(16) << 20;
    // Below the largest threshold (32 MiB) from which the C library serves a
    // block by a mapping of its own instead of from the heap.
    static constexpr qint64 kBlockBytes = qint64(30) << 20;

private:
    static quintptr heapEnd();
    void reserveBlock();

    qint64 m_left = 0; // bytes still to reserve
    quintptr m_end = 0; // the heap's end after the last block
    qint64 m_marked = 0;
};
