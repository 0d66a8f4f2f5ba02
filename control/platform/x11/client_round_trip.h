#pragma once
#include <chrono>

#include "control/platform/x11/x11_handles.h"

namespace tarvin::control::x11 {

// What a round trip through the focused client showed.
enum class CaughtUp {
    yes,          // it answered: it has read every event sent to it before
    cannot_tell,  // no focused client that answers pings (no focus, or no _NET_WM_PING)
    no_answer,    // it speaks the ping protocol but did not answer in time
};

// Sends the focused window's client a _NET_WM_PING behind the events already sent to it and
// waits for its answer. A client reads its events in order, so the answer means that it has
// read (and translated) every key sent before. Uses events of the root window on `dpy` while
// it waits; nothing else may read events on that connection meanwhile.
CaughtUp focused_client_caught_up(::Display* dpy, std::chrono::milliseconds within);

}  // namespace tarvin::control::x11
