#include "control/input/pointer_arrival.h"

#include <cmath>

namespace tarvin::control {

namespace {
constexpr auto poll_every = std::chrono::milliseconds(10);
constexpr double near = 1.0;  // the compositor rounds the position to its pixel grid
}  // namespace

Result<Arrival> move_until_seen(Point to, const std::function<Result<void>()>& send,
                                const std::function<std::optional<PointF>()>& pointer, Clock& clock,
                                std::chrono::milliseconds resend, std::chrono::milliseconds within) {
    const auto start = clock.mono();
    bool seen_any = false;
    for (;;) {
        if (auto r = send(); !r) return r.failure();
        const auto sent = clock.mono();
        while (clock.mono() - sent < resend) {
            if (const auto at = pointer()) {
                seen_any = true;
                if (std::abs(at->x - to.x) <= near && std::abs(at->y - to.y) <= near) return Arrival::arrived;
            }
            if (clock.mono() - start >= within) return seen_any ? Arrival::missed : Arrival::cannot_tell;
            clock.sleep(poll_every);
        }
    }
}

}  // namespace tarvin::control
