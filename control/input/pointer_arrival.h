#pragma once
#include <chrono>
#include <functional>
#include <optional>

#include "control/geo.h"
#include "control/platform/activity_probe.h"
#include "control/platform/clock.h"
#include "base/result.h"

namespace tarvin::control {

// How a pointer motion was seen to come out.
enum class Arrival {
    arrived,      // the desktop shows the pointer at the target
    cannot_tell,  // the desktop shows no pointer position at all
    missed,       // it shows the pointer elsewhere until the deadline
};

// Sends a motion to `to` and watches the pointer position the desktop reports, sending the
// motion again every `resend` (a new remote session drops its first events) until the pointer
// is within a point of `to` or `within` has passed. Fails only when sending fails.
Result<Arrival> move_until_seen(Point to, const std::function<Result<void>()>& send,
                                const std::function<std::optional<PointF>()>& pointer, Clock& clock,
                                std::chrono::milliseconds resend, std::chrono::milliseconds within);

}  // namespace tarvin::control
