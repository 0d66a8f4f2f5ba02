#pragma once
#include <chrono>
#include <optional>
#include <vector>

namespace tarvin::control {

// A pointer position in global screen points, possibly fractional.
struct PointF {
    double x = 0;
    double y = 0;

    friend bool operator==(const PointF&, const PointF&) = default;
};

// One piece of input that the activity watcher is told about.
struct InputNotice {
    // `input`: some device was used, neither which nor where (a Wayland compositor's notice
    // that the seat is no longer idle).
    enum class Kind { escape_down, escape_up, button_down, motion, input };
    Kind kind = Kind::motion;
    // From an input device of the machine, so the person's for certain. Otherwise the input
    // was synthesized by some client (this app's own actions among them) or seen by sampling,
    // and the watcher judges it by the quiet time and the expected pointer point.
    bool hardware = false;
    // For motion: where the pointer is, when the probe read it along with the notice.
    std::optional<PointF> at;

    friend bool operator==(const InputNotice&, const InputNotice&) = default;
};

// The activity watcher's view of the person's input. listen() and wait() are called from the
// watcher's thread only; pointer() also from the `watch` command, so it must be thread-safe.
class ActivityProbe {
public:
    virtual ~ActivityProbe() = default;

    // Starts or stops taking notice of input. While off, wait() answers nothing.
    virtual void listen(bool on) = 0;

    // Blocks until input comes or `timeout` has passed; answers what came, oldest first.
    virtual std::vector<InputNotice> wait(std::chrono::milliseconds timeout) = 0;

    // Where the pointer is now; nothing when it cannot be read.
    virtual std::optional<PointF> pointer() = 0;
};

// The state of the input devices at one moment, for systems that give no input events: the
// activity watcher then samples it (control/activity/sampling_probe.h). Thread-safe.
class InputState {
public:
    virtual ~InputState() = default;

    // Whether the Escape key is down now, as the system's key state has it (input that this
    // process posted itself included).
    virtual bool escape_down() = 0;

    // Where the pointer is now; nothing when it cannot be read.
    virtual std::optional<PointF> pointer() = 0;
};

}  // namespace tarvin::control
