#include "tests/x11/support/clipboard_owner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace tarvin::x11test {

namespace {

using Clock = std::chrono::steady_clock;

// A form going out in pieces to one requestor: the next piece is written when it deletes the last.
struct Transfer {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    std::string data;
    std::size_t at = 0;
};

bool wait_event(Display* dpy, XEvent& e, Clock::time_point deadline) {
    for (;;) {
        if (XPending(dpy) > 0) {
            XNextEvent(dpy, &e);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min<long long>(left, 100)));
    }
}

// Converts CLIPBOARD to `target` into a property of a window of a fresh connection.
std::optional<std::pair<Atom, std::string>> convert(const std::string& target) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return std::nullopt;
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    const Atom property = XInternAtom(dpy, "TEST_READ", False);
    XConvertSelection(dpy, clipboard, XInternAtom(dpy, target.c_str(), False), property, w, CurrentTime);
    XFlush(dpy);
    std::optional<std::pair<Atom, std::string>> out;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    XEvent e;
    while (wait_event(dpy, e, deadline)) {
        if (e.type != SelectionNotify) continue;
        if (e.xselection.property != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(dpy, w, property, 0, 1 << 26, True, AnyPropertyType, &type, &format, &count, &after,
                                   &data) == Success) {
                const std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
                out.emplace(type, data ? std::string(reinterpret_cast<char*>(data), count * unit) : std::string());
                if (data) XFree(data);
            }
        }
        break;
    }
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
    return out;
}

}  // namespace

std::unique_ptr<ClipboardOwner> ClipboardOwner::start(std::vector<Form> forms, Options options) {
    // A requestor may be gone before its answer is written, as with any clipboard owner: the
    // error that follows is no reason to end the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return nullptr;
    auto owner = std::unique_ptr<ClipboardOwner>(new ClipboardOwner(dpy, std::move(forms), options));
    if (!owner->owns()) return nullptr;
    return owner;
}

ClipboardOwner::ClipboardOwner(_XDisplay* dpy, std::vector<Form> forms, Options options)
    : dpy_(dpy), forms_(std::move(forms)), options_(options) {
    window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(dpy_, "CLIPBOARD", False);
    XSetSelectionOwner(dpy_, clipboard, window_, CurrentTime);
    owns_ = XGetSelectionOwner(dpy_, clipboard) == window_;
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

ClipboardOwner::~ClipboardOwner() {
    thread_.request_stop();
    thread_.join();
    XDestroyWindow(dpy_, window_);
    XCloseDisplay(dpy_);
}

void ClipboardOwner::run(std::stop_token stop) {
    const Atom clipboard = XInternAtom(dpy_, "CLIPBOARD", False);
    const Atom targets = XInternAtom(dpy_, "TARGETS", False);
    const Atom incr = XInternAtom(dpy_, "INCR", False);
    std::map<std::pair<Window, Atom>, Transfer> transfers;
    while (!stop.stop_requested()) {
        XEvent e;
        if (!wait_event(dpy_, e, Clock::now() + std::chrono::milliseconds(100))) continue;
        if (e.type == SelectionClear) {
            owns_ = false;
        } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
            const auto it = transfers.find({e.xproperty.window, e.xproperty.atom});
            if (it == transfers.end()) continue;
            Transfer& t = it->second;
            const std::size_t n = std::min(options_.piece, t.data.size() - t.at);
            XChangeProperty(dpy_, t.requestor, t.property, t.type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(t.data.data() + t.at), static_cast<int>(n));
            t.at += n;
            if (n == 0) transfers.erase(it);  // the empty piece that ends it went out
            XFlush(dpy_);
        } else if (e.type == SelectionRequest) {
            const XSelectionRequestEvent rq = e.xselectionrequest;
            std::this_thread::sleep_for(options_.delay);
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = rq.requestor;
            reply.xselection.selection = rq.selection;
            reply.xselection.target = rq.target;
            reply.xselection.time = rq.time;
            reply.xselection.property = None;
            const auto form = std::find_if(forms_.begin(), forms_.end(), [&](const Form& f) {
                return XInternAtom(dpy_, f.target.c_str(), False) == rq.target;
            });
            if (rq.selection == clipboard && owns_ && rq.target == targets) {
                std::vector<Atom> list{targets};
                for (const Form& f : forms_) list.push_back(XInternAtom(dpy_, f.target.c_str(), False));
                XChangeProperty(dpy_, rq.requestor, rq.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
                reply.xselection.property = rq.property;
            } else if (rq.selection == clipboard && owns_ && form != forms_.end()) {
                if (options_.piece > 0 && form->data.size() > options_.piece) {
                    XSelectInput(dpy_, rq.requestor, PropertyChangeMask);
                    long size = static_cast<long>(form->data.size());
                    XChangeProperty(dpy_, rq.requestor, rq.property, incr, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(&size), 1);
                    transfers[{rq.requestor, rq.property}] = Transfer{rq.requestor, rq.property, rq.target, form->data, 0};
                } else {
                    XChangeProperty(dpy_, rq.requestor, rq.property, rq.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(form->data.data()),
                                    static_cast<int>(form->data.size()));
                }
                reply.xselection.property = rq.property;
            }
            XSendEvent(dpy_, rq.requestor, False, NoEventMask, &reply);
            XFlush(dpy_);
        }
    }
}

std::optional<std::string> read_clipboard(const std::string& target) {
    auto got = convert(target);
    if (!got) return std::nullopt;
    return got->second;
}

std::vector<std::string> clipboard_targets() {
    std::vector<std::string> out;
    auto got = convert("TARGETS");
    if (!got) return out;
    Display* dpy = XOpenDisplay(nullptr);
    for (std::size_t i = 0; i + sizeof(long) <= got->second.size(); i += sizeof(long)) {
        long atom = 0;
        std::memcpy(&atom, got->second.data() + i, sizeof atom);
        char* name = XGetAtomName(dpy, static_cast<Atom>(atom));
        if (name) {
            out.emplace_back(name);
            XFree(name);
        }
    }
    XCloseDisplay(dpy);
    return out;
}

bool clipboard_owned() {
    Display* dpy = XOpenDisplay(nullptr);
    const bool owned = XGetSelectionOwner(dpy, XInternAtom(dpy, "CLIPBOARD", False)) != None;
    XCloseDisplay(dpy);
    return owned;
}

}  // namespace tarvin::x11test
