#pragma once
// Holds the program's disk writer before each of its requests until
// released, at worst ten seconds each (so code that writes on the window's
// thread fails a test rather than hangs it), and counts the requests.

#include "platform/DiskWriter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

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

// The disk writer held from now until the window's thread turns for the
// first time: then `atTurn` runs (to see what is on disk while the writer
// waits) and the writer goes on. done() lets the writer be from then on.
class HeldUntilTurn {
public:
    explicit HeldUntilTurn(std::function<void()> atTurn) : m_disk(std::make_unique<HeldDisk>()) {
        QTimer::singleShot(0, &m_context, [this, atTurn = std::move(atTurn)] {
            m_turned = true;
            if (atTurn) {
                atTurn();
            }
            if (m_disk) {
                m_disk->release();
            }
        });
    }
    void done() { m_disk.reset(); }
    // Whether the window's thread turned while the writer was held.
    bool turned() const { return m_turned; }

private:
    QObject m_context;
    std::unique_ptr<HeldDisk> m_disk;
    bool m_turned = false;
};

} // namespace hxtest
