/*
 * Sends addresses to a replaceable opener and, when that reports failure, to a replaceable
 * handler; both live in static variables without a lock.
 */
#include "platform/DesktopServices.h"

#include <QDesktopServices>

namespace hxplatform {
namespace {

// Being local to the function, the static is made on first use, whatever order other files' static
// objects start in.
UrlOpener& installedOpener() {
    static UrlOpener opener;
    return opener;
}

OpenFailureHandler& installedFailureHandler() {
    static OpenFailureHandler handler;
    return handler;
}

} // namespace

bool openUrlQuietly(const QUrl& url) {
    const UrlOpener& opener = installedOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

bool openUrl(const QUrl& url) {
    if (openUrlQuietly(url)) {
        return true;
    }
    if (const OpenFailureHandler& handler = installedFailureHandler()) {
        handler(url);
    }
    return false;
}

UrlOpener setUrlOpener(UrlOpener opener) {
    // Moved out before the assignment, so the caller can restore it later.
    UrlOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

OpenFailureHandler setOpenFailureHandler(OpenFailureHandler handler) {
    OpenFailureHandler previous = std::move(installedFailureHandler());
    installedFailureHandler() = std::move(handler);
    return previous;
}

} // namespace hxplatform
