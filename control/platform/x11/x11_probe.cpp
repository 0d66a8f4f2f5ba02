#include "control/platform/x11/x11_probe.h"

#include <X11/Xlib.h>

#include "control/platform/linux/evdev_keys.h"
#include "control/platform/x11/xi2_probe.h"
#include "control/activity/sampling_probe.h"

namespace tarvin::control::x11 {

using linux_shared::keycode_escape;

bool X11InputState::escape_down() {
    std::lock_guard lock(mutex_);
    char keys[32] = {};
    XQueryKeymap(conn_->get(), keys);
    return (static_cast<unsigned char>(keys[keycode_escape / 8]) >> (keycode_escape % 8)) & 1;
}

std::optional<PointF> X11InputState::pointer() {
    std::lock_guard lock(mutex_);
    Window root_back = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // False when the pointer is on another screen of the display.
    if (!XQueryPointer(conn_->get(), conn_->root(), &root_back, &child, &x, &y, &wx, &wy, &mask)) return std::nullopt;
    return PointF{static_cast<double>(x), static_cast<double>(y)};
}

Result<std::unique_ptr<ActivityProbe>> open_activity_probe(const std::string& display, Clock& clock) {
    auto state_conn = Connection::open(display);
    if (!state_conn) return state_conn.failure();
    auto state = std::make_unique<X11InputState>(std::move(*state_conn));
    auto events_conn = Connection::open(display);
    if (!events_conn) return events_conn.failure();
    if (Xi2Probe::available((*events_conn)->get()))
        return std::unique_ptr<ActivityProbe>(std::make_unique<Xi2Probe>(std::move(*events_conn), std::move(state)));
    return std::unique_ptr<ActivityProbe>(std::make_unique<SamplingProbe>(std::move(state), clock));
}

}  // namespace tarvin::control::x11
