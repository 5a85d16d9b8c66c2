// The window's start-up tick opens the last database after a delay; the tests
// of this executable open their databases themselves, so the tick opens none.
#include "mainwindow/CDedorazor.h"

namespace {

[[maybe_unused]] const bool kNoOpenAtStart = [] {
    CDedorazor::startTickOpens = false;
    return true;
}();

} // namespace
