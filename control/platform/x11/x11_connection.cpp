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

// The first error code caught on one connection since its trap began (0 when none), and
// whether its server went away.
struct Caught {
    std::uint64_t id = 0;  // which opening of the display this is
    std::atomic<int> code{0};
    std::atomic<bool> lost{false};
};

std::uint64_t openings = 0;  // under registry_mutex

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

// The I/O error handler is process-wide: it marks this layer's connections lost and returns,
// and hands any other connection to the handler that was there before (the toolkit's, or
// Xlib's own), which ends the process as it always did.
XIOErrorHandler earlier_io_handler = nullptr;

int on_io_error(::Display* dpy) {
    if (Caught* c = caught_on(dpy)) {
        c->lost = true;
        return 0;
    }
    return earlier_io_handler ? earlier_io_handler(dpy) : 0;
}

// Returning from it leaves the connection open with every later call doing nothing.
void on_io_exit(::Display* dpy, void*) {
    if (Caught* c = caught_on(dpy)) c->lost = true;
}

}  // namespace

Result<std::unique_ptr<Connection>> Connection::open(const std::string& name) {
    ::Display* dpy = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!dpy) {
        const char* shown = name.empty() ? XDisplayName(nullptr) : name.c_str();
        return fail(ErrorKind::unavailable, std::string("cannot open the X display \"") + (shown ? shown : "") + "\"");
    }
    {
        std::lock_guard lock(registry_mutex);
        auto caught = std::make_unique<Caught>();
        caught->id = ++openings;
        registry.insert_or_assign(dpy, std::move(caught));
        static const bool installed = [] {
            earlier_io_handler = XSetIOErrorHandler(on_io_error);
            return true;
        }();
        (void)installed;
    }
    XSetIOErrorExitHandler(dpy, on_io_exit, nullptr);
    // Every error code, the extensions' included, is one byte.
    for (int code = 0; code < 256; ++code) XESetWireToError(dpy, code, on_error);
    return std::unique_ptr<Connection>(new Connection(dpy));
}

// Forgotten after it is closed (closing a lost connection reports the loss again), and only if
// the address was not handed to a newer connection meanwhile.
// A lost connection is left unclosed: Xlib can block for good in any call on it, XCloseDisplay
// included, so its memory is given up instead.
Connection::~Connection() {
    const Caught* c = caught_on(dpy_);
    const std::uint64_t mine = c ? c->id : 0;
    if (!c || !c->lost.load()) XCloseDisplay(dpy_);
    std::lock_guard lock(registry_mutex);
    if (const auto it = registry.find(dpy_); it != registry.end() && it->second->id == mine) registry.erase(it);
}

unsigned long Connection::root() const { return DefaultRootWindow(dpy_); }

bool Connection::lost() const {
    const Caught* c = caught_on(dpy_);
    return c && c->lost.load();
}

Error Connection::failure(ErrorKind kind, std::string text) const {
    if (lost()) return fail(ErrorKind::lost, display_lost);
    return fail(kind, std::move(text));
}

ErrorTrap::ErrorTrap(_XDisplay* dpy) : display_(dpy), outer_code_(0) {
    if (Caught* c = caught_on(display_)) outer_code_ = c->code.exchange(0);
}

ErrorTrap::~ErrorTrap() {
    if (Caught* c = caught_on(display_)) c->code.store(outer_code_);
}

int ErrorTrap::sync() {
    XSync(display_, False);
    Caught* c = caught_on(display_);
    if (c && c->lost.load()) return lost_code;
    return c ? c->code.load() : 0;
}

Result<void> ErrorTrap::check(std::string text) {
    const int code = sync();
    if (code == lost_code) return fail(ErrorKind::lost, display_lost);
    if (code != 0) return fail(ErrorKind::refused, std::move(text));
    return {};
}

}  // namespace tarvin::control::x11
