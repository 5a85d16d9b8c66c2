// The category manager's record passes on worker threads: the split of the
// work into one contiguous range per worker, the pass runner, and the
// parallel listing. Workers are plain threads joined before the command
// goes on; they touch only their own range (their own records, or their own
// values in the listing, whose rows are handed in under a mutex). Standard
// atomics and mutexes, so the thread checkers see every hand-over.
#include "structure/CCatManagerDlg.h"

#include "widgets/AweasomeListWidget.h"

#include <QDebug>
#include <atomic>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// When the system does not report its number of hardware threads.
constexpr int kDefaultThreads = 4;

int hardwareThreads() {
    return int(std::thread::hardware_concurrency());
}

} // namespace

CCatManagerDlg::WorkSplit CCatManagerDlg::workSplit(int total, int hardwareThreads) {
    const int threads = hardwareThreads > 0 ? hardwareThreads : kDefaultThreads;
    WorkSplit split;
    split.workers = total > 0 ? qMin(total, threads) : 1;
    split.chunk = qMax(1, int(std::ceil(double(qMax(0, total)) / double(split.workers))));
    return split;
}

QPair<int, int> CCatManagerDlg::workRange(const WorkSplit& split, int w, int total) {
    const int first = qMin(w * split.chunk, qMax(0, total));
    const int last = qMin((w + 1) * split.chunk, qMax(0, total));
    return {first, qMax(first, last)};
}

void CCatManagerDlg::runPass(int total, int threads, const std::function<void(int, int)>& work,
                             const std::function<bool(int)>& startFails) {
    const WorkSplit split = workSplit(total, threads);
    std::atomic<int> claim{0};
    const auto worker = [&] {
        const int w = claim.fetch_add(1);
        const QPair<int, int> range = workRange(split, w, total);
        if (range.first < range.second) {
            work(range.first, range.second);
        }
    };
    std::vector<std::thread> started;
    started.reserve(size_t(split.workers));
    for (int i = 0; i < split.workers; ++i) {
        try {
            if (startFails && startFails(i)) {
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            }
            started.emplace_back(worker);
        } catch (const std::system_error& error) {
            // The range this worker would have claimed is claimed here instead.
            qWarning() << "CCatManagerDlg::runPass: a worker did not start:" << error.what();
            worker();
        }
    }
    for (std::thread& thread : started) {
        thread.join();
    }
}

void CCatManagerDlg::forEachRecord(bool parallel, const std::function<void(CDataFile::slinedata*)>& work) const {
    const QVector<CDataFile::slinedata*>& records = m_pDataFile->doc.records;
    const auto range = [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            work(records.at(r));
        }
    };
    if (!parallel) {
        range(0, records.size());
        return;
    }
    runPass(records.size(), hardwareThreads(), range);
}

void CCatManagerDlg::setCategoriesParallel(int fieldIndex) {
    m_pList->clear();
    const QVector<CDataFile::sdtype>& fields = m_pDataFile->doc.docHeader;
    if (fieldIndex < 0 || fieldIndex >= fields.size() || fields.at(fieldIndex).type != CDataFile::etTags) {
        return;
    }
    const QStringList values = fields.at(fieldIndex).values;
    // Rows arrive in the order the workers finish; each carries its value's
    // position so the list is built in value order afterwards.
    std::mutex resultMutex;
    QVector<QPair<int, int>> arrived; // (position, count)
    arrived.reserve(values.size());
    runPass(values.size(), hardwareThreads(), [&](int first, int last) {
        const QVector<int> counts = countValues(fieldIndex, first, last);
        const std::lock_guard<std::mutex> lock(resultMutex);
        for (int p = first; p < last; ++p) {
            arrived.append({p, counts.at(p - first)});
        }
    });
    QVector<int> counts(values.size(), 0);
    for (const auto& row : qAsConst(arrived)) {
        counts[row.first] = row.second;
    }
    appendRows(values, counts);
}
