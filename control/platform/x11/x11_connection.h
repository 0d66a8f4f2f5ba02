#pragma once
#include <memory>
#include <string>

#include "base/result.h"

struct _XDisplay;

namespace tarvin::control::x11 {

// One connection to the X server, closed when the object goes away.
//
// Xlib is thread-safe only when XInitThreads ran before any other Xlib call, which a library
// loaded into a GTK process cannot promise. So every part of this layer keeps a connection of
// its own and uses it from one thread at a time (under its own lock where several threads
// share the part). Opening and closing are serialized here, and X errors on these
// connections never end the process: they are caught by ErrorTrap or dropped, while errors on
// any other connection (GDK's) go on to the handler that was installed before.
class Connection {
public:
    // `name` as for XOpenDisplay; empty means $DISPLAY. Install this layer's error handler on
    // first use: call it first on the thread that runs the toolkit, after the toolkit has
    // opened its own display.
    static Result<std::unique_ptr<Connection>> open(const std::string& name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    _XDisplay* get() const { return dpy_; }
    unsigned long root() const;

private:
    explicit Connection(_XDisplay* dpy) : dpy_(dpy) {}
    _XDisplay* dpy_;
};

// Collects the X errors that requests on one connection cause on this thread while it lives.
// Requests are asynchronous, so sync() waits for the server and then answers what happened.
class ErrorTrap {
public:
    explicit ErrorTrap(_XDisplay* dpy);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for every request so far; answers the X error code of the first failure, 0 if none.
    int sync();

    _XDisplay* const display;
    int code = 0;               // the first error's code
    ErrorTrap* const outer;     // the trap this one hides until it ends
};

}  // namespace tarvin::control::x11
