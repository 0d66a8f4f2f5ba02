#include "control/activity/sampling_probe.h"

namespace tarvin::control {

void SamplingProbe::listen(bool on) {
    on_ = on;
    was_down_ = false;
}

std::vector<InputNotice> SamplingProbe::wait(std::chrono::milliseconds timeout) {
    clock_.sleep(timeout);
    if (!on_) return {};
    std::vector<InputNotice> seen;
    const bool down = state_->escape_down();
    if (down != was_down_) seen.push_back({down ? InputNotice::Kind::escape_down : InputNotice::Kind::escape_up, false, {}});
    was_down_ = down;
    if (const auto at = state_->pointer()) seen.push_back({InputNotice::Kind::motion, false, at});
    return seen;
}

}  // namespace tarvin::control
