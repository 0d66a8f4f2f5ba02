#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "base/result.h"
#include "control/platform/activity_probe.h"
#include "control/platform/clock.h"
#include "control/platform/x11/x11_connection.h"

namespace tarvin::control::x11 {

// The Escape key by XQueryKeymap (which also sees keys pressed through XTest) and the
// pointer by XQueryPointer, on a connection of its own under its own lock.
class X11InputState final : public InputState {
public:
    explicit X11InputState(std::unique_ptr<Connection> conn) : conn_(std::move(conn)) {}

    bool escape_down() override;
    std::optional<PointF> pointer() override;

private:
    std::mutex mutex_;
    std::unique_ptr<Connection> conn_;
};

// The activity probe of an X display: XInput 2 raw input events where the server has them,
// else the key and pointer state sampled on `clock`. Fails when the display cannot be opened.
Result<std::unique_ptr<ActivityProbe>> open_activity_probe(const std::string& display, Clock& clock);

}  // namespace tarvin::control::x11
