#pragma once
// Window services of the desktop that Qt does not cover.

#include <QtGlobal>

namespace hxplatform {

// Offers the desktop's own full-screen button in the title bar of the window
// with this native handle. Only some desktops have such a button; elsewhere
// (and for a window not created yet, handle 0) it does nothing.
void setFullScreenIcon(quintptr nativeWindow);

} // namespace hxplatform
