#include "control/platform/x11/x11_connection.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include <X11/Xlib.h>
// Xlib's hooks for extension writers; its min and max macros would hide std::min and std::max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace tarvin::control::x11 {

namespace {

// The first error code caught on one connection since its trap began; 0 when none.
struct Caught {
    std::atomic<int> code{0};
};

std::mutex registry_mutex;
std::map<::Display*, std::unique_ptr<Caught>> registry;  // this layer's open connections

Caught* caught_on(::Display* dpy) {
    std::lock_guard lock(registry_mutex);
    const auto it = registry.find(dpy);
    return it == registry.end() ? nullptr : it->second.get();
}

// Xlib's per-connection error hook: it runs, with that connection locked, before the process-
// wide handler, and answering False keeps the error from that handler.
Bool on_error(::Display* dpy, XErrorEvent* event, xError*) {
    if (Caught* c = caught_on(dpy)) {
        int none = 0;
        c->code.compare_exchange_strong(none, event->error_code);
    }
    return False;
}

}  // namespace

Result<std::unique_ptr<Connection>> Connection::open(const std::string& name) {
    ::Display* dpy = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!dpy) {
        const char* shown = name.empty() ? XDisplayName(nullptr) : name.c_str();
        return fail(std::string("cannot open the X display \"") + (shown ? shown : "") + "\"");
    }
    {
        std::lock_guard lock(registry_mutex);
        registry.insert_or_assign(dpy, std::make_unique<Caught>());
    }
    // Every error code, the extensions' included, is one byte.
    for (int code = 0; code < 256; ++code) XESetWireToError(dpy, code, on_error);
    return std::unique_ptr<Connection>(new Connection(dpy));
}

// Forgotten before it is closed: Xlib may hand the same address to the next connection.
Connection::~Connection() {
    {
        std::lock_guard lock(registry_mutex);
        registry.erase(dpy_);
    }
    XCloseDisplay(dpy_);
}

unsigned long Connection::root() const { return DefaultRootWindow(dpy_); }

ErrorTrap::ErrorTrap(_XDisplay* dpy) : display_(dpy), outer_code_(0) {
    if (Caught* c = caught_on(display_)) outer_code_ = c->code.exchange(0);
}

ErrorTrap::~ErrorTrap() {
    if (Caught* c = caught_on(display_)) c->code.store(outer_code_);
}

int ErrorTrap::sync() {
    XSync(display_, False);
    Caught* c = caught_on(display_);
    return c ? c->code.load() : 0;
}

}  // namespace tarvin::control::x11
