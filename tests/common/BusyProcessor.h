#pragma once
// A busy computer for a test: while it lives, this process (and every
// thread or child it starts) keeps to one processor, which `threads`
// threads of its own keep busy. What runs beside them then takes many
// times its processor time on the clock.

#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

namespace hxtest {

class BusyProcessor {
public:
    explicit BusyProcessor(int threads) {
        m_pinned = sched_getaffinity(0, sizeof(m_all), &m_all) == 0;
        if (m_pinned) {
            cpu_set_t one;
            CPU_ZERO(&one);
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &m_all)) {
                    CPU_SET(cpu, &one);
                    break;
                }
            }
            m_pinned = sched_setaffinity(0, sizeof(one), &one) == 0;
        }
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~BusyProcessor() {
        m_stop = true;
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        if (m_pinned) {
            sched_setaffinity(0, sizeof(m_all), &m_all);
        }
    }
    BusyProcessor(const BusyProcessor&) = delete;
    BusyProcessor& operator=(const BusyProcessor&) = delete;

    // Whether the process keeps to one processor (else the threads only add load).
    bool pinned() const { return m_pinned; }

private:
    cpu_set_t m_all{};
    bool m_pinned = false;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace hxtest
