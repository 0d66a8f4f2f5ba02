#include "control/platform/x11/x11_connection.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace tarvin::control::x11 {

namespace {

std::mutex registry_mutex;             // guards `ours`, and opening and closing
std::vector<::Display*> ours;          // this layer's connections
XErrorHandler previous_handler = nullptr;
thread_local ErrorTrap* current_trap = nullptr;

int on_error(::Display* dpy, XErrorEvent* event) {
    for (ErrorTrap* t = current_trap; t; t = t->outer)
        if (t->display == dpy) {
            if (t->code == 0) t->code = event->error_code;
            return 0;
        }
    {
        std::lock_guard lock(registry_mutex);
        if (std::find(ours.begin(), ours.end(), dpy) != ours.end()) return 0;
    }
    return previous_handler ? previous_handler(dpy, event) : 0;
}

}  // namespace

Result<std::unique_ptr<Connection>> Connection::open(const std::string& name) {
    static std::once_flag installed;
    std::call_once(installed, [] { previous_handler = XSetErrorHandler(on_error); });

    std::lock_guard lock(registry_mutex);
    ::Display* dpy = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!dpy) {
        const char* shown = name.empty() ? XDisplayName(nullptr) : name.c_str();
        return fail(std::string("cannot open the X display \"") + (shown ? shown : "") + "\"");
    }
    ours.push_back(dpy);
    return std::unique_ptr<Connection>(new Connection(dpy));
}

Connection::~Connection() {
    std::lock_guard lock(registry_mutex);
    XCloseDisplay(dpy_);
    ours.erase(std::remove(ours.begin(), ours.end(), dpy_), ours.end());
}

unsigned long Connection::root() const { return DefaultRootWindow(dpy_); }

ErrorTrap::ErrorTrap(_XDisplay* dpy) : display(dpy), outer(current_trap) { current_trap = this; }

ErrorTrap::~ErrorTrap() { current_trap = outer; }

int ErrorTrap::sync() {
    XSync(display, False);
    return code;
}

}  // namespace tarvin::control::x11
