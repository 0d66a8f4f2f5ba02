/*
 * Reads and serves the CLIPBOARD selection through a hidden one-pixel X window, and only the
 * worker thread uses the X connection after construction. A caller posts a request under the
 * mutex, kicks the eventfd, and waits on the condition variable until a done-counter passes the
 * value it saw. Each loop of the worker first applies the posted requests: it takes or releases
 * ownership, or starts a UTF8_STRING conversion into its own property. It then drains the X
 * events: it collects the conversion reply, notes lost ownership and answers other clients'
 * requests from the text it serves.
 */
#include "control/platform/wayland/portal/x_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "control/platform/x11/x11_handles.h"

namespace tarvin::control::portal {

namespace {
// How long set() waits for the thread to take or drop ownership before it returns anyway.
constexpr std::chrono::milliseconds hand_over{1000};
// Text names that clients ask for besides UTF8_STRING.
constexpr const char* text_targets[] = {"text/plain;charset=utf-8", "text/plain", "TEXT"};
}  // namespace

Result<std::unique_ptr<XClipboard>> XClipboard::open(const std::string& display) {
    auto conn = x11::Connection::open(display);
    if (!conn) return conn.failure();
    // Nonblocking, so the thread's read in run() returns at once when no wake-up is pending.
    Fd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake) return fail(ErrorKind::unavailable, "cannot make the clipboard's wake-up");
    return std::unique_ptr<XClipboard>(new XClipboard(std::move(*conn), std::move(wake)));
}

XClipboard::XClipboard(std::unique_ptr<x11::Connection> conn, Fd wake_fd) : conn_(std::move(conn)), wake_fd_(std::move(wake_fd)) {
    ::Display* dpy = conn_->get();
    window_ = XCreateSimpleWindow(dpy, conn_->root(), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(dpy, "CLIPBOARD", False);
    targets_ = XInternAtom(dpy, "TARGETS", False);
    utf8_ = XInternAtom(dpy, "UTF8_STRING", False);
    property_ = XInternAtom(dpy, "TARVIN_CLIPBOARD", False);
    XFlush(dpy);
    // Started last, because run() relies on the window and atoms made above.
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

XClipboard::~XClipboard() {
    // Stop is requested before the wake-up, so a thread woken from poll sees it at the loop's top
    // instead of polling again for up to 200 ms.
    thread_.request_stop();
    wake();
    thread_.join();
    // The window is destroyed only after the join, once no thread uses the connection any more.
    XDestroyWindow(conn_->get(), window_);
    XFlush(conn_->get());
}

void XClipboard::wake() {
    // Each write adds one to the eventfd counter and the thread's single read resets it, so
    // several wake-ups sent before the thread runs merge into one.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = write(wake_fd_.get(), &one, sizeof one);
}

std::optional<std::string> XClipboard::text(std::chrono::milliseconds within) {
    std::unique_lock lock(mutex_);
    // The result comes from the next read that completes, which may be one already under way; for
    // example, with reads_done_ at 4, the fifth completed read answers. On timeout this returns
    // nothing, but the pending read still runs.
    const std::uint64_t target = reads_done_ + 1;
    want_read_ = true;
    wake();
    if (!changed_.wait_for(lock, within, [&] { return reads_done_ >= target; })) return std::nullopt;
    return read_result_;
}

void XClipboard::set(std::optional<std::string> text) {
    std::unique_lock lock(mutex_);
    // A second set() that comes before the thread acts overwrites want_set_, and a single pass
    // then satisfies both callers' targets.
    const std::uint64_t target = sets_done_ + 1;
    // The outer optional marks a pending request; an inner nullopt asks to give the clipboard up.
    want_set_ = std::move(text);
    wake();
    changed_.wait_for(lock, hand_over, [&] { return sets_done_ >= target; });
}

std::uint64_t XClipboard::served() const {
    std::lock_guard lock(mutex_);
    return served_;
}

std::uint64_t XClipboard::offered() const {
    std::lock_guard lock(mutex_);
    return offered_;
}

void XClipboard::run(std::stop_token stop) {
    ::Display* dpy = conn_->get();
    bool reading = false;
    while (!stop.stop_requested()) {
        pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {wake_fd_.get(), POLLIN, 0}};
        // Blocks only while Xlib's queue is empty, because events already read into that queue
        // leave the socket quiet; the 200 ms timeout also bounds how late a stop is seen.
        if (XPending(dpy) == 0) poll(fds, 2, 200);
        std::uint64_t drained = 0;
        [[maybe_unused]] const auto n = read(wake_fd_.get(), &drained, sizeof drained);

        {
            std::lock_guard lock(mutex_);
            if (want_set_) {
                if (*want_set_) {
                    XSetSelectionOwner(dpy, clipboard_, window_, CurrentTime);
                    // Ownership is checked by reading it back; if the call did not take effect,
                    // serving_ is cleared rather than claimed.
                    serving_ = XGetSelectionOwner(dpy, clipboard_) == window_ ? *want_set_ : std::nullopt;
                } else if (serving_) {
                    XSetSelectionOwner(dpy, clipboard_, None, CurrentTime);
                    serving_.reset();
                }
                want_set_.reset();
                ++sets_done_;
                changed_.notify_all();
            }
            // No second conversion starts while one is pending; want_read_ stays set and is
            // handled after the SelectionNotify.
            if (want_read_ && !reading) {
                want_read_ = false;
                // When this object owns the clipboard, or nobody does, the answer needs no X round
                // trip: the served text, or nothing.
                if (serving_ || XGetSelectionOwner(dpy, clipboard_) == None) {
                    read_result_ = serving_;
                    ++reads_done_;
                    changed_.notify_all();
                } else {
                    // The conversion starts from an empty property, so leftovers of an earlier
                    // read cannot be taken as this reply.
                    XDeleteProperty(dpy, window_, property_);
                    XConvertSelection(dpy, clipboard_, utf8_, property_, window_, CurrentTime);
                    reading = true;
                }
            }
        }
        XFlush(dpy);

        while (XPending(dpy) > 0) {
            XEvent e;
            XNextEvent(dpy, &e);
            std::lock_guard lock(mutex_);
            // Another client took the clipboard, so later requests are refused rather than
            // answered with the old text.
            if (e.type == SelectionClear && e.xselectionclear.selection == clipboard_) {
                serving_.reset();
            } else if (e.type == SelectionNotify && reading) {
                reading = false;
                read_result_.reset();
                if (e.xselection.property != None) {
                    Atom type = None;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* data = nullptr;
                    // Asks for up to 1<<24 32-bit units, which is 64 MiB, and deletes the property
                    // as it reads it; any type other than 8-bit UTF8_STRING leaves the result
                    // empty.
                    if (XGetWindowProperty(dpy, window_, property_, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                                           &count, &after, &data) == Success) {
                        x11::XPtr<unsigned char> owned(data);
                        // Large texts come in pieces (INCR); those are not kept.
                        if (data && format == 8 && type == utf8_)
                            read_result_ = std::string(reinterpret_cast<const char*>(data), count);
                    }
                }
                ++reads_done_;
                changed_.notify_all();
            } else if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& rq = e.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.display = rq.display;
                reply.xselection.requestor = rq.requestor;
                reply.xselection.selection = rq.selection;
                reply.xselection.target = rq.target;
                reply.xselection.time = rq.time;
                reply.xselection.property = None;
                // Requestors that name no property get the target atom used as the property, as
                // ICCCM prescribes.
                const Atom property = rq.property == None ? rq.target : rq.property;
                std::vector<Atom> text_atoms{utf8_, XA_STRING};
                for (const char* name : text_targets) text_atoms.push_back(XInternAtom(dpy, name, False));
                // Requests for another selection, for an unknown target, or made while nothing is
                // served keep property None, which tells the requestor it is refused.
                if (rq.selection == clipboard_ && serving_) {
                    // The TARGETS reply lists TARGETS itself plus the five text forms.
                    if (rq.target == targets_) {
                        std::vector<Atom> list{targets_};
                        list.insert(list.end(), text_atoms.begin(), text_atoms.end());
                        XChangeProperty(dpy, rq.requestor, property, XA_ATOM, 32, PropModeReplace,
                                        reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
                        reply.xselection.property = property;
                        ++offered_;
                        changed_.notify_all();
                    } else if (std::find(text_atoms.begin(), text_atoms.end(), rq.target) != text_atoms.end()) {
                        // The same UTF-8 bytes are written for every text target, labelled with
                        // the type that was asked for.
                        XChangeProperty(dpy, rq.requestor, property, rq.target, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(serving_->data()),
                                        static_cast<int>(serving_->size()));
                        reply.xselection.property = property;
                        ++served_;
                        changed_.notify_all();
                    }
                }
                // Each SelectionRequest gets a SelectionNotify, refused or not, so the requestor
                // is never left waiting.
                XSendEvent(dpy, rq.requestor, False, 0, &reply);
                XFlush(dpy);
            }
        }
    }
}

}  // namespace tarvin::control::portal
