#include "control/platform/x11/ewmh.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <deque>
#include <utility>

namespace tarvin::control::x11 {

namespace {

struct Property {
    XPtr<unsigned char> data;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
};

// Reads a whole property; nothing when it is absent or the window is gone.
std::optional<Property> read(::Display* dpy, Window w, const char* name, Atom type) {
    Property p;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(dpy, name, True);  // an atom nobody made names no property
    if (atom == None) return std::nullopt;
    if (XGetWindowProperty(dpy, w, atom, 0, 1 << 20, False, type, &p.type, &p.format, &p.count, &after, &data) != Success)
        return std::nullopt;
    p.data.reset(data);
    if (p.type == None || !p.data) return std::nullopt;
    return p;
}

std::optional<Window> first_window(::Display* dpy, Window w, const char* name) {
    auto p = read(dpy, w, name, XA_WINDOW);
    if (!p || p->format != 32 || p->count == 0) return std::nullopt;
    const Window found = reinterpret_cast<const unsigned long*>(p->data.get())[0];  // format 32 is a long
    if (found == None) return std::nullopt;
    return found;
}

std::string latin1_to_utf8(const unsigned char* s, unsigned long n) {
    std::string out;
    for (unsigned long i = 0; i < n; ++i) {
        if (s[i] < 0x80) {
            out += static_cast<char>(s[i]);
        } else {
            out += static_cast<char>(0xC0 | (s[i] >> 6));
            out += static_cast<char>(0x80 | (s[i] & 0x3F));
        }
    }
    return out;
}

// WM_CLASS: two NUL-terminated strings, the instance name, then the class.
std::pair<std::string, std::string> wm_class(::Display* dpy, Window w) {
    auto p = read(dpy, w, "WM_CLASS", XA_STRING);
    if (!p || p->format != 8) return {};
    std::string_view both(reinterpret_cast<const char*>(p->data.get()), p->count);
    const auto part = [&] {
        const std::string_view one = both.substr(0, std::min(both.find('\0'), both.size()));
        both.remove_prefix(std::min(one.size() + 1, both.size()));
        return latin1_to_utf8(reinterpret_cast<const unsigned char*>(one.data()), one.size());
    };
    std::string instance = part();
    return {std::move(instance), part()};
}

bool has_wm_state(::Display* dpy, Window w) { return read(dpy, w, "WM_STATE", AnyPropertyType).has_value(); }

}  // namespace

std::optional<Window> active_window(::Display* dpy) {
    return first_window(dpy, DefaultRootWindow(dpy), "_NET_ACTIVE_WINDOW");
}

std::optional<std::int64_t> window_pid(::Display* dpy, Window w) {
    auto p = read(dpy, w, "_NET_WM_PID", XA_CARDINAL);
    if (!p || p->format != 32 || p->count == 0) return std::nullopt;
    const auto pid = static_cast<std::int64_t>(reinterpret_cast<const unsigned long*>(p->data.get())[0]);
    if (pid <= 0) return std::nullopt;
    return pid;
}

std::string window_title(::Display* dpy, Window w) {
    if (auto p = read(dpy, w, "_NET_WM_NAME", XInternAtom(dpy, "UTF8_STRING", False)); p && p->format == 8)
        return std::string(reinterpret_cast<const char*>(p->data.get()), p->count);
    if (auto p = read(dpy, w, "WM_NAME", XA_STRING); p && p->format == 8) return latin1_to_utf8(p->data.get(), p->count);
    return {};
}

std::string window_class(::Display* dpy, Window w) { return wm_class(dpy, w).second; }

std::vector<std::string> window_class_names(::Display* dpy, Window w) {
    auto [instance, cls] = wm_class(dpy, w);
    std::vector<std::string> out;
    if (!instance.empty()) out.push_back(std::move(instance));
    if (!cls.empty()) out.push_back(std::move(cls));
    return out;
}

std::optional<Window> client_at(::Display* dpy, Point p) {
    const Window root = DefaultRootWindow(dpy);
    int x = 0, y = 0;
    Window top = None;
    if (!XTranslateCoordinates(dpy, root, root, p.x, p.y, &x, &y, &top) || top == None) return std::nullopt;
    // The client is the window with WM_STATE: the top-level window itself, or a descendant of
    // the window manager's frame.
    std::deque<Window> queue{top};
    while (!queue.empty()) {
        const Window w = queue.front();
        queue.pop_front();
        if (has_wm_state(dpy, w)) return w;
        Window root_back = None, parent = None;
        Window* children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &root_back, &parent, &children, &n)) continue;
        XPtr<Window> owned(children);
        for (unsigned i = 0; i < n; ++i) queue.push_back(children[i]);
    }
    return std::nullopt;
}

namespace {

// The attributes of the top-level window that holds `w`.
std::optional<XWindowAttributes> frame_attributes(::Display* dpy, Window w) {
    const Window root = DefaultRootWindow(dpy);
    for (;;) {
        Window root_back = None, parent = None;
        Window* children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &root_back, &parent, &children, &n)) return std::nullopt;
        XPtr<Window> owned(children);
        if (parent == root || parent == None) break;
        w = parent;
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a)) return std::nullopt;
    return a;
}

Rect outer(const XWindowAttributes& a) { return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width}; }

}  // namespace

std::optional<Rect> frame_rect(::Display* dpy, Window w) {
    const auto a = frame_attributes(dpy, w);
    if (!a) return std::nullopt;
    return outer(*a);
}

std::optional<Rect> shown_frame_rect(::Display* dpy, Window w) {
    const auto a = frame_attributes(dpy, w);
    if (!a || a->map_state != IsViewable) return std::nullopt;
    return outer(*a);
}

std::vector<Window> clients_by_stacking(::Display* dpy) {
    auto p = read(dpy, DefaultRootWindow(dpy), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (!p || p->format != 32) return {};
    const auto* ids = reinterpret_cast<const unsigned long*>(p->data.get());
    return std::vector<Window>(ids, ids + p->count);
}

void activate(::Display* dpy, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // source indication: a pager, which window managers always obey
    e.xclient.data.l[1] = CurrentTime;
    e.xclient.data.l[2] = static_cast<long>(active_window(dpy).value_or(None));
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(dpy, False);
}

}  // namespace tarvin::control::x11
