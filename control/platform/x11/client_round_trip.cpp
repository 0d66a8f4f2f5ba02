#include "control/platform/x11/client_round_trip.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <thread>

#include "control/platform/x11/x11_connection.h"

namespace tarvin::control::x11 {

namespace {

// The window itself or its nearest ancestor that lists _NET_WM_PING among its protocols.
Window ping_window(::Display* dpy, Window w, Atom ping) {
    const Window root = DefaultRootWindow(dpy);
    for (int depth = 0; depth < 32 && w != None && w != root; ++depth) {
        Atom* protocols = nullptr;
        int count = 0;
        if (XGetWMProtocols(dpy, w, &protocols, &count)) {
            XPtr<Atom> owned(protocols);
            for (int i = 0; i < count; ++i)
                if (protocols[i] == ping) return w;
        }
        Window r = None, parent = None, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &r, &parent, &children, &n)) return None;
        XPtr<Window> owned_children(children);
        w = parent;
    }
    return None;
}

// A timestamp from the server: the time of a change to a property of a window of our own. A
// ping carries a real one, since window managers read the clients' answers too.
Time server_time(::Display* dpy, std::chrono::steady_clock::time_point deadline) {
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy, w, PropertyChangeMask);
    const Atom stamp = XInternAtom(dpy, "TARVIN_PING_TIME", False);
    XChangeProperty(dpy, w, stamp, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XFlush(dpy);
    Time time = CurrentTime;
    XEvent e;
    while (time == CurrentTime && std::chrono::steady_clock::now() < deadline) {
        if (XCheckTypedWindowEvent(dpy, w, PropertyNotify, &e)) time = e.xproperty.time;
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XDestroyWindow(dpy, w);
    return time;
}

}  // namespace

CaughtUp focused_client_caught_up(::Display* dpy, std::chrono::milliseconds within) {
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
    const Window root = DefaultRootWindow(dpy);

    Window focus = None;
    int revert = 0;
    ErrorTrap trap(dpy);  // the focused window may go away while it is looked at
    XGetInputFocus(dpy, &focus, &revert);
    if (focus == None || focus == PointerRoot) return CaughtUp::cannot_tell;
    const Window target = ping_window(dpy, focus, ping);
    if (target == None || trap.sync() != 0) return CaughtUp::cannot_tell;

    // The answer goes to the root window, to those who listen for its children's changes.
    XSelectInput(dpy, root, SubstructureNotifyMask);
    const auto deadline = std::chrono::steady_clock::now() + within;
    const long serial = static_cast<long>(server_time(dpy, deadline));
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(ping);
    e.xclient.data.l[1] = serial;
    e.xclient.data.l[2] = static_cast<long>(target);
    XSendEvent(dpy, target, False, NoEventMask, &e);
    const bool sent = trap.sync() == 0;

    bool answered = false;
    while (sent && !answered) {
        while (!answered && XPending(dpy) > 0) {
            XEvent got;
            XNextEvent(dpy, &got);
            answered = got.type == ClientMessage && got.xclient.message_type == protocols &&
                       static_cast<Atom>(got.xclient.data.l[0]) == ping && got.xclient.data.l[1] == serial &&
                       static_cast<Window>(got.xclient.data.l[2]) == target;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (answered || left.count() <= 0) break;
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    XSelectInput(dpy, root, NoEventMask);
    XSync(dpy, True);  // the root window's other news is of no use here
    if (!sent) return CaughtUp::cannot_tell;
    return answered ? CaughtUp::yes : CaughtUp::no_answer;
}

}  // namespace tarvin::control::x11
