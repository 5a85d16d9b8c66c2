#include "platform/DesktopServices.h"

#include <QDesktopServices>

namespace hxplatform {
namespace {

UrlOpener& installedOpener() {
    static UrlOpener opener;
    return opener;
}

} // namespace

bool openUrl(const QUrl& url) {
    const UrlOpener& opener = installedOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

UrlOpener setUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

} // namespace hxplatform
