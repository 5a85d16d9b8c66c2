// The holder pool: blocks of every size keep their bytes while others are
// taken and released around them, in any order and from any thread; slabs
// go back to the heap once empty; and a record's holders cost their own
// size, without a heap header each.
#include "tests/common/HxTest.h"
#include "tests/common/PeakMemory.h"

#include "database/CDataFile.h"
#include "database/HolderPool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Block {
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    unsigned char mark = 0;
};

Block take(std::size_t size, unsigned char mark) {
    Block b{static_cast<unsigned char*>(HolderPool::allocate(size)), size, mark};
    std::memset(b.bytes, mark, size);
    return b;
}

bool intact(const Block& b) {
    return std::all_of(b.bytes, b.bytes + b.size, [&b](unsigned char c) { return c == b.mark; });
}

bool pooled() {
    void* probe = HolderPool::allocate(8);
    const bool slabs = HolderPool::figures().slabs > 0;
    HolderPool::release(probe);
    return slabs;
}

} // namespace

class TestHolderPool : public QObject {
    Q_OBJECT
private slots:
    void blocksKeepTheirBytes_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("order"); // 0 first taken first released, 1 last first, 2 every other then the rest
        // A slab holds some thousand cells of 24 bytes: 3,000 blocks span
        // several slabs of each size, a slab of its own for the large ones.
        // Blocks of 8n + 4 bytes lie 4 bytes apart more closely (12: an Integer holder).
        for (int size : {1, 4, 8, 12, 20, 24, 40, 72, 252, 256, 257, 5000}) {
            for (int order : {0, 1, 2}) {
                QTest::addRow("%d bytes, order %d", size, order) << size << order;
            }
        }
    }
    void blocksKeepTheirBytes() {
        QFETCH(int, size);
        QFETCH(int, order);
        const HolderPool::Figures before = HolderPool::figures();
        const int count = size > 1000 ? 40 : 3000;
        std::vector<Block> blocks;
        for (int i = 0; i < count; ++i) {
            blocks.push_back(take(std::size_t(size), (unsigned char)(i * 7 + 1)));
        }
        // No two blocks overlap, and each is aligned for any type of its size.
        const quintptr alignment = size % 8 == 4 && size > 8 ? 4 : 8;
        std::vector<Block> sorted = blocks;
        std::sort(sorted.begin(), sorted.end(), [](const Block& a, const Block& b) { return a.bytes < b.bytes; });
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            QCOMPARE(quintptr(sorted[i].bytes) % alignment, quintptr(0));
            if (i > 0) {
                QVERIFY(sorted[i - 1].bytes + sorted[i - 1].size <= sorted[i].bytes);
            }
        }
        std::vector<int> releaseOrder(count);
        for (int i = 0; i < count; ++i) {
            releaseOrder[i] = order == 1 ? count - 1 - i : i;
        }
        if (order == 2) {
            std::stable_partition(releaseOrder.begin(), releaseOrder.end(), [](int i) { return i % 2 == 0; });
        }
        // Half released, the space taken again by new blocks, then all.
        for (int k = 0; k < count / 2; ++k) {
            HolderPool::release(blocks[releaseOrder[k]].bytes);
            blocks[releaseOrder[k]].bytes = nullptr;
        }
        for (int k = 0; k < count / 2; ++k) {
            blocks[releaseOrder[k]] = take(std::size_t(size), (unsigned char)(k * 13 + 5));
        }
        for (const Block& b : blocks) {
            QVERIFY(intact(b));
        }
        for (int k = 0; k < count; ++k) {
            HolderPool::release(blocks[releaseOrder[k]].bytes);
        }
        const HolderPool::Figures after = HolderPool::figures();
        QCOMPARE(after.blocks, before.blocks);
        // Only the one empty slab kept for the size stays.
        QVERIFY2(after.slabs <= before.slabs + 1,
                 qPrintable(QStringLiteral("%1 slabs, %2 before").arg(after.slabs).arg(before.slabs)));
    }

    // Blocks taken on one thread are released on another while all take and
    // release at once.
    void threadsShareThePool() {
        const HolderPool::Figures before = HolderPool::figures();
        std::mutex handLock;
        std::vector<Block> handed; // blocks passed to the next thread that takes one
        std::atomic<bool> allIntact{true};
        auto work = [&](unsigned seed) {
            std::mt19937 random(seed);
            std::vector<Block> mine;
            for (int round = 0; round < 20000; ++round) {
                const unsigned pick = random() % 4;
                if (pick < 2 || mine.empty()) {
                    mine.push_back(take(8 + random() % 80, (unsigned char)(random() | 1)));
                } else if (pick == 2) {
                    const std::lock_guard<std::mutex> locked(handLock);
                    handed.push_back(mine.back());
                    mine.pop_back();
                } else {
                    Block b = mine.back();
                    mine.pop_back();
                    {
                        const std::lock_guard<std::mutex> locked(handLock);
                        if (!handed.empty()) {
                            mine.push_back(b);
                            b = handed.back();
                            handed.pop_back();
                        }
                    }
                    if (!intact(b)) {
                        allIntact = false;
                    }
                    HolderPool::release(b.bytes);
                }
            }
            for (const Block& b : mine) {
                if (!intact(b)) {
                    allIntact = false;
                }
                HolderPool::release(b.bytes);
            }
        };
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < 4; ++t) {
            threads.emplace_back(work, 17 + t);
        }
        for (std::thread& t : threads) {
            t.join();
        }
        for (const Block& b : handed) {
            QVERIFY(intact(b));
            HolderPool::release(b.bytes);
        }
        QVERIFY(allIntact);
        QCOMPARE(HolderPool::figures().blocks, before.blocks);
    }

    // The heap grows by the holders' own bytes: 40,000 records of one field
    // of each kind, built and released as a database builds them.
    void holdersCostTheirOwnSize() {
        if (!pooled()) {
            QSKIP("holders are heap blocks of their own in this build");
        }
        CDataFile db(nullptr, nullptr, false);
        std::size_t ownBytes = 0;
        using DF = CDataFile;
        const std::pair<int, std::size_t> kinds[] = {
            {DF::etNumber, sizeof(DF::SDTNumber)},     {DF::etInteger, sizeof(DF::SDTInteger)},
            {DF::etString, sizeof(DF::SDTString)},     {DF::etCategory, sizeof(DF::SDTCategory)},
            {DF::etTags, sizeof(DF::SDTCategorySet)},  {DF::etIcon, sizeof(DF::SDTIcon)},
            {DF::etFormula, sizeof(DF::SDTFormula)},   {DF::etLocation, sizeof(DF::SDTLocation)},
        };
        for (const auto& kind : kinds) {
            CDataFile::sdtype def;
            def.type = kind.first;
            def.fieldId = QStringLiteral("f%1").arg(kind.first);
            db.doc.docHeader.append(def);
            ownBytes += kind.second;
        }
        constexpr int kRecords = 40000;
        const HolderPool::Figures atStart = HolderPool::figures();
        std::vector<CDataFile::slinedata*> records(kRecords);
        for (CDataFile::slinedata*& r : records) {
            r = new CDataFile::slinedata;
            r->fields.reserve(db.doc.docHeader.size());
        }
        const HolderPool::Figures poolBefore = HolderPool::figures();
        const qint64 heapBefore = hxtest::heapInUseBytes();
        for (CDataFile::slinedata* r : records) {
            for (const CDataFile::sdtype& def : qAsConst(db.doc.docHeader)) {
                r->appendField(CDataFile::newField(CDataFile::EntryTypes(def.type), def.fieldId), def.fieldId);
            }
        }
        const double grown = double(hxtest::heapInUseBytes() - heapBefore);
        const double own = double(ownBytes) * kRecords;
        // Each block of the C library's heap would add 8 to 24 bytes.
        QVERIFY2(grown < own * 1.03, qPrintable(QStringLiteral("%1 bytes for %2 of holders").arg(grown).arg(own)));
        const std::size_t holders = std::size_t(kRecords) * std::size_t(db.doc.docHeader.size());
        QCOMPARE(HolderPool::figures().blocks, poolBefore.blocks + holders);
        for (CDataFile::slinedata* r : records) {
            delete r;
        }
        // The records and their holders all went back.
        QCOMPARE(HolderPool::figures().blocks, atStart.blocks);
    }
};
HX_TEST(TestHolderPool)
#include "tst_holderpool.moc"
