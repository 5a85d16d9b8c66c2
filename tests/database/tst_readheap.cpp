// The heap reserve of large reads: small reads reserve nothing; a large one
// keeps the heap marked for huge pages ahead of its allocations, which stay
// intact, and leaves nothing allocated behind it.
#include "tests/common/HxTest.h"
#include "tests/common/PeakMemory.h"

#include "database/ReadHeapReserve.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Under the address sanitizer the blocks come from its own allocator, not
// from the C library's heap, so there is no heap growth to look at.
#if defined(Q_OS_LINUX) && defined(__GLIBC__) && !defined(HX_ADDRESS_SANITIZER)
#include <malloc.h>
#include <unistd.h>
#define HX_HEAP_TESTS 1
#endif

namespace {

struct Mapping {
    quintptr from = 0;
    quintptr to = 0;
    bool hugePages = false; // marked for transparent huge pages ("hg")
};

// This process's mappings, from /proc/self/smaps.
std::vector<Mapping> mappings() {
    std::vector<Mapping> result;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) {
        return result;
    }
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
            bool fromOk = false;
            bool toOk = false;
            Mapping m;
            m.from = quintptr(line.left(dash).toULongLong(&fromOk, 16));
            m.to = quintptr(line.mid(dash + 1, space - dash - 1).toULongLong(&toOk, 16));
            if (fromOk && toOk) {
                result.push_back(m);
            }
        } else if (line.startsWith("VmFlags:") && !result.empty()) {
            result.back().hugePages = line.contains(" hg");
        }
    }
    return result;
}

bool inHugePageMapping(const std::vector<Mapping>& maps, const void* p) {
    const quintptr at = quintptr(p);
    return std::any_of(maps.begin(), maps.end(),
                       [at](const Mapping& m) { return m.hugePages && at >= m.from && at < m.to; });
}

bool hugePagesAvailable() {
    QFile enabled(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return enabled.open(QIODevice::ReadOnly) && !enabled.readAll().contains("[never]");
}

#ifdef HX_HEAP_TESTS
double heapInUse() {
    return double(mallinfo2().uordblks);
}
#endif

} // namespace

class TestReadHeapReserve : public QObject {
    Q_OBJECT

private slots:
    void smallReadsReserveNothing() {
        ReadHeapReserve reserve(ReadHeapReserve::kLeastBytes - 1);
        std::vector<void*> blocks;
        for (int i = 0; i < 1000; ++i) {
            blocks.push_back(std::malloc(1024));
            reserve.follow();
        }
        for (void* block : blocks) {
            std::free(block);
        }
        QCOMPARE(reserve.markedBytes(), qint64(0));
    }

    // Record-sized blocks until the heap has grown by 40 MiB, more than one
    // reserved block holds; the blocks from before the growth may fill
    // holes that earlier tests left in the heap.
    void largeReadsAllocateFromMarkedHeap() {
#ifndef HX_HEAP_TESTS
        QSKIP("the heap reserve works with the GNU C library's own heap on Linux only");
#else
        if (!hugePagesAvailable()) {
            QSKIP("this system has no transparent huge pages");
        }
        constexpr int kBlockSize = 240;
        constexpr int kMostBlocks = (512 << 20) / kBlockSize;
        std::vector<unsigned char*> blocks;
        blocks.reserve(kMostBlocks);
        const double inUseBefore = heapInUse();
        const quintptr grownFrom = quintptr(sbrk(0));
        {
            ReadHeapReserve reserve(qint64(1) << 30);
            while (quintptr(sbrk(0)) < grownFrom + (quintptr(40) << 20) && int(blocks.size()) < kMostBlocks) {
                auto* block = static_cast<unsigned char*>(std::malloc(kBlockSize));
                QVERIFY(block);
                std::memset(block, int(blocks.size() & 0xFF), kBlockSize);
                blocks.push_back(block);
                reserve.follow();
            }
            QVERIFY(reserve.markedBytes() > ReadHeapReserve::kBlockBytes);
        }
        const std::vector<Mapping> maps = mappings();
        int grown = 0;
        int marked = 0;
        bool intact = true;
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (quintptr(blocks[i]) >= grownFrom) {
                ++grown;
                marked += inHugePageMapping(maps, blocks[i]) ? 1 : 0;
            }
            intact = intact && blocks[i][0] == (i & 0xFF) && blocks[i][kBlockSize - 1] == (i & 0xFF);
        }
        QVERIFY(intact);
        QVERIFY2(grown > 0 && marked > grown * 3 / 4, qPrintable(QStringLiteral("%1 of %2 blocks").arg(marked).arg(grown)));
        for (unsigned char* block : blocks) {
            std::free(block);
        }
        // Nothing of the reserve itself stays allocated.
        QVERIFY(std::abs(heapInUse() - inUseBefore) < 256 * 1024);
#endif
    }
};
HX_TEST(TestReadHeapReserve)
#include "tst_readheap.moc"
