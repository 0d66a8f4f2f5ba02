#pragma once
#include <memory>

#include "control/platform/activity_probe.h"
#include "control/platform/clock.h"

namespace tarvin::control {

// The activity probe for systems without input events: once per wait it reads the Escape key
// and the pointer, and reports Esc going down or up and where the pointer is (a motion notice
// that the watcher measures against the expected point). Nothing it sees is known to come from
// a device. A key press shorter than the wait can be missed.
class SamplingProbe final : public ActivityProbe {
public:
    SamplingProbe(std::unique_ptr<InputState> state, Clock& clock) : state_(std::move(state)), clock_(clock) {}

    void listen(bool on) override;
    std::vector<InputNotice> wait(std::chrono::milliseconds timeout) override;
    std::optional<PointF> pointer() override { return state_->pointer(); }

private:
    std::unique_ptr<InputState> state_;
    Clock& clock_;
    bool on_ = false;
    bool was_down_ = false;  // Esc at the previous reading; up whenever listening starts
};

}  // namespace tarvin::control
