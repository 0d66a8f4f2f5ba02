#pragma once
#include <gdk/gdk.h>

namespace tarvin::gtk {

// When the window that has the focus (by the window manager's _NET_ACTIVE_WINDOW) belongs to
// process `own_pid`, asks the window manager to activate the topmost visible window of another
// process. Nothing happens without a window manager or another window. `display` is an X11
// display of GDK.
void hand_focus_away(GdkDisplay* display, long own_pid);

}  // namespace tarvin::gtk
