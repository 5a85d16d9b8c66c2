#pragma once
// Opening addresses with the desktop's own programs: web pages in the
// browser, "mailto:" addresses in the mail program, local files in their
// default programs. Everything that hands an address to the desktop goes
// through openUrl, so the tests can record the addresses instead.

#include <QUrl>
#include <functional>

namespace hxplatform {

// Receives the address; returns whether it was opened.
using UrlOpener = std::function<bool(const QUrl& url)>;
// Told of an address that the desktop had no program for.
using OpenFailureHandler = std::function<void(const QUrl& url)>;

// Hands the address to the installed opener (QDesktopServices::openUrl
// unless one was installed); when it was not opened, the failure handler
// is told, so that the user learns of it. GUI thread only.
bool openUrl(const QUrl& url);
// The same for a caller that tells the user itself when it fails.
bool openUrlQuietly(const QUrl& url);

// Installs an opener in place of the desktop's and returns the one it
// replaces; an empty function puts the desktop's back.
UrlOpener setUrlOpener(UrlOpener opener);

// Installs the handler of addresses not opened and returns the one it
// replaces; an empty function tells no one.
OpenFailureHandler setOpenFailureHandler(OpenFailureHandler handler);

} // namespace hxplatform
