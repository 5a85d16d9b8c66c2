#pragma once
// The memory the process holds, as the system counts it (Linux), for the
// growth checks of tests and benchmarks: a bound on memory is what the
// process holds at its peak, with the peak started anew before each step.

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <malloc.h>

// Defined in a build with the address sanitizer (gcc says so by
// __SANITIZE_ADDRESS__, clang by __has_feature), whose allocator and shadow
// memory make the process's size no measure of what the code holds.
#if defined(__SANITIZE_ADDRESS__)
#define HX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HX_ADDRESS_SANITIZER 1
#endif
#endif

namespace hxtest {

// The value of a line of /proc/self/status such as "VmHWM:  1234 kB", in
// bytes; -1 when unknown.
inline qint64 processStatusBytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}

// The most the process has held in memory since it started or since the
// last resetPeak(), in bytes; -1 when unknown.
inline qint64 peakResidentBytes() {
    return processStatusBytes("VmHWM:");
}

// What the process holds in memory now, in bytes; -1 when unknown.
inline qint64 residentBytes() {
    return processStatusBytes("VmRSS:");
}

// Starts the peak anew at what the process holds now (Linux 4.0 and later),
// so a test measures its own growth, not an earlier one's. False when the
// system refused.
inline bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The bytes the heap has handed out and not taken back (glibc): growth that
// the resident size misses when the heap reuses pages it already held.
inline qint64 heapInUseBytes() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace hxtest
