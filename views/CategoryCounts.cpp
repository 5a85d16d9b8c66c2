#include "views/CategoryCounts.h"

#include "database/CDataFile.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace CategoryCounts {

namespace {

using Record = CDataFile::slinedata;

// Runs work(ticket) for tickets 0 .. tickets - 1 on `threads` workers. Each
// worker takes the next ticket from a counter under a mutex until none is
// left. The calling thread drains what remains, which also covers workers
// the system refused to start.
void runTickets(int tickets, int threads, const std::function<void(int)>& work) {
    std::mutex ticketMutex;
    int next = 0;
    const auto worker = [&] {
        for (;;) {
            int ticket = 0;
            {
                const std::lock_guard<std::mutex> lock(ticketMutex);
                if (next >= tickets) {
                    return;
                }
                ticket = next++;
            }
            work(ticket);
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        try {
            pool.emplace_back(worker);
        } catch (const std::system_error& error) {
            qWarning() << "category counts: worker not started:" << error.what();
            break;
        }
    }
    worker();
    for (std::thread& t : pool) {
        t.join();
    }
}

QString categoryText(const CDataFile& file, const Record* record, int field) {
    const CDataFile::sdtype& def = file.doc.docHeader.at(field);
    return record->getStringValue(field, CDataFile::EntryTypes(def.type), def.fieldId);
}

void removeDuplicates(QStringList& list) {
    QSet<QString> seen;
    QStringList out;
    for (const QString& v : qAsConst(list)) {
        if (!seen.contains(v)) {
            seen.insert(v);
            out << v;
        }
    }
    list = out;
}

int chunkSize(int items, int workers) {
    return std::max(1, (items + workers - 1) / workers);
}

} // namespace

int workerCount(int items) {
    const unsigned hardware = std::thread::hardware_concurrency();
    const int available = hardware == 0 ? 4 : int(hardware);
    return std::max(1, std::min(items, available));
}

QStringList valueList(const CDataFile& file, int field, const QVector<char>& pass, const QString& uncategorized,
                      int threads) {
    const CDataFile::sdtype& def = file.doc.docHeader.at(field);
    QStringList values = def.values;
    if (def.type == CDataFile::etCategory) {
        const int count = file.doc.records.size();
        const int workers = threads > 1 ? std::max(1, std::min(count, threads)) : 1;
        const int chunk = chunkSize(count, workers);
        // One list per ticket, made before the workers start; each worker
        // appends only to the lists of its own tickets. A chunk keeps only
        // the first occurrence of each text: the duplicates it drops would
        // be dropped below anyway, after an earlier occurrence.
        QVector<QStringList> found(workers);
        const auto collect = [&](int t) {
            const int end = std::min((t + 1) * chunk, count);
            QSet<QString> seen;
            for (int i = t * chunk; i < end; ++i) {
                if (pass.at(i)) {
                    const QString text = categoryText(file, file.doc.records.at(i), field);
                    if (!text.isEmpty() && !seen.contains(text)) {
                        seen.insert(text);
                        found[t] << text;
                    }
                }
            }
        };
        if (workers > 1) {
            runTickets(workers, workers, collect);
        } else {
            collect(0);
        }
        for (const QStringList& part : qAsConst(found)) {
            values << part;
        }
    }
    removeDuplicates(values);
    values << uncategorized;
    return values;
}

QVector<Group> groups(const CDataFile& file, int field, const QVector<char>& pass, const QStringList& values,
                      int threads) {
    const CDataFile::sdtype& def = file.doc.docHeader.at(field);
    const int type = def.type;
    const int valueCount = values.size();
    const int lastValue = valueCount - 1; // the appended "Uncategorized"
    const int count = file.doc.records.size();
    QVector<Group> result;
    if (valueCount == 0 || (type != CDataFile::etCategory && type != CDataFile::etFixedCategory &&
                            type != CDataFile::etTags)) {
        return result;
    }
    // Value text -> the positions holding it; the appended entry matches the
    // empty text. A real value spelt "Uncategorized" matches its own text.
    QHash<QString, QVector<int>> byText;
    if (type != CDataFile::etTags) {
        for (int j = 0; j < lastValue; ++j) {
            byText[values.at(j)] << j;
        }
        byText[QString()] << lastValue;
    }

    const int workers = threads > 1 ? std::max(1, std::min(count, threads)) : 1;
    const int chunk = chunkSize(count, workers);
    // Per chunk, per value: the matching records of the chunk.
    QVector<QVector<QVector<int>>> parts(workers);
    std::mutex resultMutex;
    const auto match = [&](int t) {
        QVector<QVector<int>> local(valueCount);
        const int end = std::min((t + 1) * chunk, count);
        QVector<int> seen;
        for (int i = t * chunk; i < end; ++i) {
            if (!pass.at(i)) {
                continue;
            }
            const Record* record = file.doc.records.at(i);
            if (type == CDataFile::etTags) {
                const QList<int> ids = record->getListIntValue(field, CDataFile::etTags, def.fieldId);
                if (ids.isEmpty()) {
                    local[lastValue] << i;
                    continue;
                }
                seen.clear();
                for (int id : ids) {
                    // A tag id names a value position; the appended entry is
                    // no tag, and a record is listed once per tag.
                    if (id >= 0 && id < lastValue && !seen.contains(id)) {
                        seen << id;
                        local[id] << i;
                    }
                }
            } else {
                const auto it = byText.constFind(categoryText(file, record, field));
                if (it != byText.constEnd()) {
                    for (int j : it.value()) {
                        local[j] << i;
                    }
                }
            }
        }
        const std::lock_guard<std::mutex> lock(resultMutex);
        parts[t] = std::move(local);
    };
    if (workers > 1) {
        runTickets(workers, workers, match);
    } else {
        match(0);
    }
    for (int j = 0; j < valueCount; ++j) {
        Group g;
        for (const auto& part : qAsConst(parts)) {
            if (!part.isEmpty()) {
                g.records << part.at(j);
            }
        }
        if (g.records.isEmpty()) {
            continue;
        }
        g.valuePosition = j;
        g.valueText = values.at(j);
        g.uncategorized = j == lastValue;
        result << g;
    }
    return result;
}

} // namespace CategoryCounts
