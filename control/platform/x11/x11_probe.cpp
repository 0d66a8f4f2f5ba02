#include "control/platform/x11/x11_probe.h"

#include <X11/Xlib.h>

#include "control/platform/x11/evdev_keys.h"

namespace tarvin::control::x11 {

bool X11Probe::escape_down() {
    std::lock_guard lock(mutex_);
    char keys[32] = {};
    XQueryKeymap(conn_->get(), keys);
    return (static_cast<unsigned char>(keys[keycode_escape / 8]) >> (keycode_escape % 8)) & 1;
}

std::optional<PointF> X11Probe::pointer() {
    std::lock_guard lock(mutex_);
    Window root_back = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // False when the pointer is on another screen of the display.
    if (!XQueryPointer(conn_->get(), conn_->root(), &root_back, &child, &x, &y, &wx, &wy, &mask)) return std::nullopt;
    return PointF{static_cast<double>(x), static_cast<double>(y)};
}

}  // namespace tarvin::control::x11
