#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "control/geo.h"
#include "control/platform/x11/x11_handles.h"

namespace tarvin::control::x11 {

// Window manager facts read through EWMH and ICCCM properties. The caller owns `dpy` and
// uses it from one thread. Windows that vanish meanwhile read as nothing.

// The window that the window manager reports active; nothing without a window manager.
std::optional<Window> active_window(::Display* dpy);

// The process that owns a client window (_NET_WM_PID); nothing when it does not say.
std::optional<std::int64_t> window_pid(::Display* dpy, Window w);

// The window's title as UTF-8 (_NET_WM_NAME, else WM_NAME); empty when it has none.
std::string window_title(::Display* dpy, Window w);

// The class part of WM_CLASS ("Firefox"); empty when it has none.
std::string window_class(::Display* dpy, Window w);

// Both parts of WM_CLASS, the instance then the class ("Navigator", "Firefox"), leaving out
// empty ones.
std::vector<std::string> window_class_names(::Display* dpy, Window w);

// The managed client window under a root point (the top-level window there, or the client
// inside its window manager frame); nothing over the desktop or an unmanaged window.
std::optional<Window> client_at(::Display* dpy, Point p);

// Where the top-level window that holds `w` (its window manager frame, or `w` itself) lies on
// the root window, in pixels.
std::optional<Rect> frame_rect(::Display* dpy, Window w);

// The same while the window shows: nothing while it is unmapped (minimized, on another
// workspace) or gone.
std::optional<Rect> shown_frame_rect(::Display* dpy, Window w);

// Managed client windows, bottom to top (_NET_CLIENT_LIST_STACKING).
std::vector<Window> clients_by_stacking(::Display* dpy);

// Asks the window manager to activate the window (raising and focusing it), as a pager does.
void activate(::Display* dpy, Window w);

}  // namespace tarvin::control::x11
