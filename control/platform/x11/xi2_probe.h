#pragma once
#include <map>
#include <memory>

#include "control/platform/activity_probe.h"
#include "control/platform/x11/x11_connection.h"

namespace tarvin::control::x11 {

// Input events as they happen: XInput 2 raw key, button and motion events of every device,
// selected on the root window of a connection of its own, so that a key tap far shorter than
// any sampling period is seen, whatever window has the focus or a grab.
//
// XTest moves the pointer without raw motion, so the pointer's position is also read once a
// wait period, and a change reported as motion of unknown origin.
//
// Events of the XTest devices (this app's actions, and any other client's synthesized input)
// are reported as not coming from hardware; every other device is the person's.
class Xi2Probe final : public ActivityProbe {
public:
    // Whether the server speaks XInput 2.2 (raw events delivered to the root window even while
    // another client holds a grab) and can send its events.
    static bool available(_XDisplay* dpy);

    // `events` is used by the watcher's thread only; `state` answers pointer().
    Xi2Probe(std::unique_ptr<Connection> events, std::unique_ptr<InputState> state);

    void listen(bool on) override;
    std::vector<InputNotice> wait(std::chrono::milliseconds timeout) override;
    std::optional<PointF> pointer() override { return state_->pointer(); }

private:
    void take(std::vector<InputNotice>& into);
    void follow_pointer(std::vector<InputNotice>& into, std::chrono::milliseconds every);
    bool is_hardware(int device);

    std::unique_ptr<Connection> conn_;
    std::unique_ptr<InputState> state_;
    int opcode_ = 0;
    bool listening_ = false;
    std::map<int, bool> hardware_;
    std::optional<PointF> last_pointer_;
    std::chrono::steady_clock::time_point last_read_{};  // by device id; forgotten when devices come or go
};

}  // namespace tarvin::control::x11
