#include "host/gtk/focus_handoff.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include <optional>
#include <vector>

#include "base/handle.h"

namespace tarvin::gtk {

namespace {

// The items of a window or cardinal list property; empty when it is missing.
std::vector<unsigned long> property_list(Display* d, Window w, const char* name, Atom type) {
    const Atom atom = XInternAtom(d, name, False);
    Atom actual;
    int format;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, atom, 0, 4096, False, type, &actual, &format, &count, &rest, &data) != Success ||
        !data)
        return {};
    const UniqueHandle<unsigned char*, XFree> owned(data);
    std::vector<unsigned long> items;
    if (format == 32) {
        const auto* values = reinterpret_cast<unsigned long*>(data);
        items.assign(values, values + count);
    }
    return items;
}

std::optional<long> pid_of(Display* d, Window w) {
    const auto pid = property_list(d, w, "_NET_WM_PID", XA_CARDINAL);
    if (pid.empty()) return std::nullopt;
    return static_cast<long>(pid.front());
}

bool minimized(Display* d, Window w) {
    const Atom hidden = XInternAtom(d, "_NET_WM_STATE_HIDDEN", False);
    for (unsigned long state : property_list(d, w, "_NET_WM_STATE", XA_ATOM))
        if (state == hidden) return true;
    return false;
}

}  // namespace

void hand_focus_away(GdkDisplay* display, long own_pid) {
    Display* d = gdk_x11_display_get_xdisplay(display);
    const Window root = DefaultRootWindow(d);
    // Windows come and go while the lists are read; a vanished one is simply skipped. GDK's
    // own trap catches the errors of its connection only, and only those of these requests.
    gdk_x11_display_error_trap_push(display);
    const auto active = property_list(d, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!active.empty() && active.front() != 0 && pid_of(d, active.front()) == own_pid) {
        const auto stacking = property_list(d, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
        for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(d, *it, &a) || a.map_state != IsViewable || minimized(d, *it)) continue;
            const auto pid = pid_of(d, *it);
            if (!pid || *pid == own_pid) continue;
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = *it;
            e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2;  // a pager-like source: the window manager obeys
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
            break;
        }
    }
    gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace tarvin::gtk
