#pragma once
#include <optional>

namespace tarvin::control {

// A pointer position in global screen points, possibly fractional.
struct PointF {
    double x = 0;
    double y = 0;
};

// The two readings the activity watcher takes every poll. Called from the watcher's own
// thread and from the `watch` command; both must be cheap and thread-safe.
class ActivityProbe {
public:
    virtual ~ActivityProbe() = default;

    // Whether the Escape key is down now, as the system's key state has it (input that
    // this process posted itself included).
    virtual bool escape_down() = 0;

    // Where the pointer is now; nothing when it cannot be read.
    virtual std::optional<PointF> pointer() = 0;

    // Whether pointer or keyboard input happened since the last call, for systems that tell
    // of the person's activity without saying where the pointer is (a Wayland compositor's
    // idle notices). Input this process posted counts too, so the watcher drains it during
    // quiet times and acts on it only outside them. False where the pointer can be read.
    virtual bool input_since_last_call() { return false; }
};

}  // namespace tarvin::control
