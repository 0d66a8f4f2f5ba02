#pragma once
// Owners for the memory and objects that Xlib and its extensions hand out.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace tarvin::control::x11 {

struct XFreeDeleter {
    void operator()(void* p) const {
        if (p) XFree(p);
    }
};
// Memory that Xlib allocated and XFree releases (properties, query results).
template <class T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

struct XImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using XImagePtr = std::unique_ptr<XImage, XImageDeleter>;

struct MonitorsDeleter {
    void operator()(XRRMonitorInfo* m) const { XRRFreeMonitors(m); }
};
using MonitorsPtr = std::unique_ptr<XRRMonitorInfo, MonitorsDeleter>;

struct XkbDescDeleter {
    void operator()(XkbDescPtr d) const { XkbFreeKeyboard(d, 0, True); }
};
using XkbDescOwner = std::unique_ptr<XkbDescRec, XkbDescDeleter>;

}  // namespace tarvin::control::x11
