#pragma once
#include <memory>

#include "control/platform/platform.h"
#include "base/result.h"

namespace tarvin::gtk {

// Computer control for the session the app runs in: X11 for an X11 session; on a Wayland
// session the first back-end that the compositor serves. Fails with the reasons of every
// back-end tried when none fits; computer control is then unavailable.
// Call it on the UI thread after GTK has opened its display.
Result<std::unique_ptr<control::Platform>> choose_platform();

// Before GTK starts: on a Wayland session the app's own windows go through XWayland, where
// they can be placed, kept above and made click-through, and where their rectangles are known
// for masking captures. A Wayland session without XWayland keeps GTK's own choice.
void prefer_xwayland_windows();

}  // namespace tarvin::gtk
