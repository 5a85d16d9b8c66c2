#pragma once
// Work a benchmark leaves for later ones (an open main window) is released
// here, after the last benchmark and before the application object goes.

#include <functional>
#include <vector>

namespace bench {

inline std::vector<std::function<void()>>& cleanups() {
    static std::vector<std::function<void()>> list;
    return list;
}

inline void runCleanups() {
    for (auto& cleanup : cleanups()) {
        cleanup();
    }
    cleanups().clear();
}

} // namespace bench
