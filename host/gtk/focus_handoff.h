#pragma once
#include <X11/Xlib.h>

namespace tarvin::gtk {

// When the window that has the focus (by the window manager's _NET_ACTIVE_WINDOW) belongs to
// process `own_pid`, asks the window manager to activate the topmost visible window of another
// process. Nothing happens without a window manager or another window.
void hand_focus_away(Display* display, long own_pid);

}  // namespace tarvin::gtk
