#pragma once
#include <memory>
#include <string>

#include "control/platform/platform.h"
#include "base/result.h"

namespace tarvin::control {

// Computer control on an X11 display: capture (XRandR, MIT-SHM), input (XTest), focus and
// elements (EWMH and AT-SPI), the activity probe (XInput 2 raw events, else sampling) and the
// permission report.
//
// `display` is an X display name; empty means $DISPLAY. Fails when the display cannot be
// opened. X errors on this layer's connections stay with them, whatever error handler the
// toolkit installs (see Connection). The returned Platform must outlive every user of its
// parts (the watcher thread, running commands).
//
// Threads: every part may be called from any thread. Each part keeps its own X connection
// and serializes its calls on it with its own lock; each input synthesizer opens a
// connection of its own, so a long action never blocks the watcher's probe or a capture.
// AT-SPI goes through a private, thread-safe D-Bus connection that needs no main loop for its
// calls; the focus events it listens to arrive on a thread of the accessibility part's own.
Result<std::unique_ptr<Platform>> make_x11_platform(const std::string& display = {});

}  // namespace tarvin::control
