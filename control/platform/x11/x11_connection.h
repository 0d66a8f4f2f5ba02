#pragma once
#include <memory>
#include <string>

#include "base/result.h"

struct _XDisplay;

namespace tarvin::control::x11 {

// One connection to the X server, closed when the object goes away.
//
// Every part of this layer keeps a connection of its own and uses it from one thread at a
// time (under its own lock where several threads share the part). X errors on these
// connections never reach Xlib's process-wide error handler, which the toolkit swaps in and
// out on its own thread (GDK's error traps do): each connection catches its own errors, so an
// error is seen by the ErrorTrap on that connection and by nothing else, and an error outside
// any trap is dropped instead of ending the process.
//
// Nor does the loss of the server end it (XWayland may go away under a Wayland session): the
// connection is marked lost, every later call on it does nothing, and this layer's parts fail
// with `display_lost`. Other connections of the process (the toolkit's) keep the I/O error
// handling they had.
class Connection {
public:
    // `name` as for XOpenDisplay; empty means $DISPLAY.
    static Result<std::unique_ptr<Connection>> open(const std::string& name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    _XDisplay* get() const { return dpy_; }
    unsigned long root() const;
    // Whether the connection to the server broke.
    bool lost() const;
    // A failure of a request on this connection: as given, or `display_lost` once the server
    // has gone away, whatever the request's own failure looked like.
    Error failure(ErrorKind kind, std::string text) const;

private:
    explicit Connection(_XDisplay* dpy) : dpy_(dpy) {}
    _XDisplay* dpy_;
};

// The failure of every action on a connection whose server went away.
inline constexpr const char* display_lost = "the connection to the X display was lost, so computer control is unavailable";

// Collects the X errors that requests on one of this layer's connections cause while it lives.
// Requests are asynchronous, so sync() waits for the server and then answers what happened.
// A trap made while another is alive on the same connection hides the outer one until it ends.
class ErrorTrap {
public:
    explicit ErrorTrap(_XDisplay* dpy);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for every request so far; answers the X error code of the first failure, 0 if none,
    // and `lost_code` when the connection broke.
    int sync();
    static constexpr int lost_code = -1;
    // sync() as a result: `display_lost` when the connection broke, refused with `text` on an
    // X error.
    Result<void> check(std::string text);

private:
    _XDisplay* const display_;
    int outer_code_;  // what the hidden trap had caught, given back at the end
};

}  // namespace tarvin::control::x11
