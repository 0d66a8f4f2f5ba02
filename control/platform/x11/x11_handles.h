#pragma once
// Owners for the memory and objects that Xlib and its extensions hand out.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/Xrandr.h>

#include "base/handle.h"

namespace tarvin::control::x11 {

// Memory that Xlib allocated and XFree releases (properties, query results).
template <class T>
using XPtr = UniqueHandle<T*, XFree>;

// XDestroyImage is a macro: it calls the image's own destroy function.
inline void destroy_image(XImage* image) { XDestroyImage(image); }
using XImagePtr = UniqueHandle<XImage*, destroy_image>;

using MonitorsPtr = UniqueHandle<XRRMonitorInfo*, XRRFreeMonitors>;

inline void free_keyboard(XkbDescPtr d) { XkbFreeKeyboard(d, 0, True); }
using XkbDescOwner = UniqueHandle<XkbDescPtr, free_keyboard>;

}  // namespace tarvin::control::x11
