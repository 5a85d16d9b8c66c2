#include "database/FieldName.h"

#include <QHash>

#include <atomic>
#include <mutex>

namespace {

// The table is a row of parts, the k-th of kFirstPart << k names, made as
// the names come: a part never moves once made, so a name is read without
// a lock. 22 parts hold more names than a quint32 numbers.
constexpr quint32 kFirstPart = 1024;
constexpr int kParts = 22;

std::atomic<QString*> g_parts[kParts];
std::mutex g_mutex;
QHash<QString, quint32>* g_ids = nullptr; // under g_mutex
quint32 g_count = 0;                      // under g_mutex

const QString kNull;

// The part and the place in it of the table's n-th name (from 0).
void placeOf(quint32 n, int* part, quint32* at) {
    const quint32 blocks = n / kFirstPart + 1; // part k starts at block (1 << k) - 1
    int k = 31 - __builtin_clz(blocks);
    *part = k;
    *at = n - kFirstPart * ((quint32(1) << k) - 1);
}

// The names each thread gave last, by where their text lies; an entry holds
// its text, so no other text can come to lie at that place while it is here.
struct Recent {
    QString name;
    quint32 id = 0;
};
constexpr int kRecent = 16;
thread_local Recent t_recent[kRecent];

} // namespace

quint32 FieldName::idOf(const QString& name) {
    if (name.isNull()) {
        return 0;
    }
    Recent& recent = t_recent[(quintptr(name.constData()) >> 4) % kRecent];
    if (recent.id != 0 && recent.name.isSharedWith(name)) {
        return recent.id;
    }
    quint32 id = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_ids) {
            g_ids = new QHash<QString, quint32>;
        }
        const auto it = g_ids->constFind(name);
        if (it != g_ids->cend()) {
            id = it.value();
        } else {
            int part = 0;
            quint32 at = 0;
            placeOf(g_count, &part, &at);
            QString* names = g_parts[part].load(std::memory_order_acquire);
            if (!names) {
                names = new QString[kFirstPart << part];
                g_parts[part].store(names, std::memory_order_release);
            }
            // A text of its own: `name` may rest on characters it does not own.
            names[at] = QString(name.constData(), name.size());
            id = ++g_count;
            g_ids->insert(names[at], id);
        }
    }
    recent.name = name;
    recent.id = id;
    return id;
}

const QString& FieldName::textOf(quint32 id) {
    if (id == 0) {
        return kNull;
    }
    if (id <= kFirstPart) {
        return g_parts[0].load(std::memory_order_acquire)[id - 1];
    }
    int part = 0;
    quint32 at = 0;
    placeOf(id - 1, &part, &at);
    return g_parts[part].load(std::memory_order_acquire)[at];
}

quint32 FieldName::count() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_count;
}
