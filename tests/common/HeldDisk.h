#pragma once
// Holds the program's disk writer before each of its requests until
// released, at worst ten seconds each (so code that writes on the window's
// thread fails a test rather than hangs it), and counts the requests.

#include "platform/DiskWriter.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>

#include <atomic>

namespace hxtest {

struct HeldDisk {
    QSemaphore go;
    std::atomic<int> requests{0};
    HeldDisk() {
        hxplatform::DiskWriter::shared()->setBeforeRequestHook([this] {
            ++requests;
            go.tryAcquire(1, 10000);
        });
    }
    ~HeldDisk() {
        hxplatform::DiskWriter::shared()->setBeforeRequestHook({});
        go.release(100000);
    }
    HeldDisk(const HeldDisk&) = delete;
    HeldDisk& operator=(const HeldDisk&) = delete;
    // Lets every request through from now on.
    void release() { go.release(100000); }
    // Waits until the writer is held at its first request.
    bool held() {
        QElapsedTimer clock;
        clock.start();
        while (requests == 0 && clock.elapsed() < 10000) {
            QTest::qWait(5);
        }
        return requests > 0;
    }
};

} // namespace hxtest
