#pragma once
#include <memory>
#include <mutex>

#include "control/platform/activity_probe.h"
#include "control/platform/x11/x11_connection.h"

namespace tarvin::control::x11 {

// The Escape key by XQueryKeymap (which also sees keys pressed through XTest) and the
// pointer by XQueryPointer, on a connection of its own under its own lock.
class X11Probe final : public ActivityProbe {
public:
    explicit X11Probe(std::unique_ptr<Connection> conn) : conn_(std::move(conn)) {}

    bool escape_down() override;
    std::optional<PointF> pointer() override;

private:
    std::mutex mutex_;
    std::unique_ptr<Connection> conn_;
};

}  // namespace tarvin::control::x11
