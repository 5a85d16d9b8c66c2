#include "platform/WindowServices.h"

namespace hxplatform {

void setFullScreenIcon(quintptr nativeWindow) {
    // X11 and Wayland window managers give every window a maximise button
    // and take full screen through the window state; nothing to set.
    Q_UNUSED(nativeWindow);
}

} // namespace hxplatform
