/*
 * Watches a display connection for XInput 2 raw key, button and motion events on the root window
 * and turns them into InputNotice records. listen selects or clears those events and empties the
 * queue. wait drains the queue through take, sleeping in poll on the connection's socket until
 * something arrives or the timeout passes, then adds a pointer-position check. Each event's source
 * device is judged hardware or not through is_xtest_device, and that verdict stays cached in
 * hardware_ until the device hierarchy changes.
 */
#include "control/platform/x11/xi2_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>

#include <string_view>

#include "control/platform/linux/evdev_keys.h"
#include "control/platform/x11/x11_handles.h"

namespace tarvin::control::x11 {

using linux_shared::keycode_escape;

namespace {

// Builds one mask of XIMaskLen(XI_LASTEVENT) bytes with a bit per listed type and selects it for
// `device` on `root`; an empty list sends an all-clear mask, which replaces the earlier selection
// for that device group.
void select(::Display* dpy, Window root, int device, std::initializer_list<int> types) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    for (int t : types) XISetMask(bits, t);
    XIEventMask mask{device, static_cast<int>(sizeof bits), bits};
    XISelectEvents(dpy, root, &mask, 1);
}

// The server marks the devices that XTest drives with this property; their names end so too.
bool is_xtest_device(::Display* dpy, int device) {
    // Passing True only looks up an existing atom, so None means no device on this server can
    // carry the property and the name check below decides alone.
    if (const Atom prop = XInternAtom(dpy, "XTEST Device", True); prop != None) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* raw = nullptr;
        const Status got = XIGetProperty(dpy, device, prop, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                         &after, &raw);
        XPtr<unsigned char> data(raw);
        if (got == Success && type != None) return true;
    }
    int n = 0;
    XIDeviceInfo* info = XIQueryDevice(dpy, device, &n);
    if (!info) return true;  // gone already: not known to be hardware
    const std::string_view name = n > 0 && info->name ? info->name : "";
    const bool xtest = name.find("XTEST") != std::string_view::npos;
    XIFreeDeviceInfo(info);
    return xtest;
}

}  // namespace

bool Xi2Probe::available(::Display* dpy) {
    int opcode = 0, event = 0, error = 0;
    // XInput 2 events travel as generic events.
    if (!XQueryExtension(dpy, "Generic Event Extension", &opcode, &event, &error)) return false;
    if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error)) return false;
    int major = 2, minor = 2;
    return XIQueryVersion(dpy, &major, &minor) == Success && (major > 2 || (major == 2 && minor >= 2));
}

Xi2Probe::Xi2Probe(std::unique_ptr<Connection> events, std::unique_ptr<InputState> state)
    : conn_(std::move(events)), state_(std::move(state)) {
    int event = 0, error = 0;
    XQueryExtension(conn_->get(), "XInputExtension", &opcode_, &event, &error);
    int major = 2, minor = 2;
    XIQueryVersion(conn_->get(), &major, &minor);  // announces the version this client speaks
}

void Xi2Probe::listen(bool on) {
    ::Display* dpy = conn_->get();
    const Window root = conn_->root();
    // The selections are made under an ErrorTrap and synced before listening_ changes and the
    // queue is drained.
    ErrorTrap trap(dpy);
    if (on) {
        select(dpy, root, XIAllMasterDevices, {XI_RawKeyPress, XI_RawKeyRelease, XI_RawButtonPress, XI_RawMotion});
        select(dpy, root, XIAllDevices, {XI_HierarchyChanged});
    } else {
        select(dpy, root, XIAllMasterDevices, {});
        select(dpy, root, XIAllDevices, {});
    }
    trap.sync();
    listening_ = on;
    // Forgetting the last position makes the next follow_pointer read report motion even if the
    // pointer has not moved.
    last_pointer_.reset();
    std::vector<InputNotice> dropped;
    take(dropped);  // what came before the change is not looked at
    hardware_.clear();
}

std::vector<InputNotice> Xi2Probe::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<InputNotice> seen;
    for (;;) {
        take(seen);
        if (!seen.empty()) break;
        // Rounding up keeps a remainder below one millisecond from becoming a zero timeout: 0.4 ms
        // left polls for 1 ms instead of ending the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // poll only wakes the loop when the socket is readable; events Xlib has already queued are
        // handled by take at the top of the next turn.
        pollfd fd{ConnectionNumber(conn_->get()), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
    if (listening_) follow_pointer(seen, timeout);
    return seen;
}

// XTest moves the pointer without raw motion events, so another client's synthesized moves
// show only in the pointer's position, read at most once per wait period.
void Xi2Probe::follow_pointer(std::vector<InputNotice>& into, std::chrono::milliseconds every) {
    const auto now = std::chrono::steady_clock::now();
    // last_read_ starts at the clock's epoch, so the first call always reads; after that a read
    // happens at most once per `every`, e.g. 25 ms after a read with every = 40 ms the call
    // returns at once.
    if (now - last_read_ < every) return;
    last_read_ = now;
    const auto at = state_->pointer();
    if (!at || (last_pointer_ && at->x == last_pointer_->x && at->y == last_pointer_->y)) return;
    last_pointer_ = at;
    // Moves found this way carry hardware = false and the position, since no source device is
    // known for them.
    into.push_back({InputNotice::Kind::motion, false, at});
}

void Xi2Probe::take(std::vector<InputNotice>& into) {
    ::Display* dpy = conn_->get();
    while (XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        XGenericEventCookie* cookie = &ev.xcookie;
        // Non-XInput events, and generic events whose data cannot be fetched, are skipped.
        if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(dpy, cookie)) continue;
        if (cookie->evtype == XI_HierarchyChanged) {
            // Any change to the device hierarchy drops every cached verdict, so each device is
            // looked up again at its next event.
            hardware_.clear();
        } else if (listening_) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            // Raw events name the physical device in sourceid; deviceid is the master device the
            // selection was made on.
            const bool hw = is_hardware(raw->sourceid);
            switch (cookie->evtype) {
                case XI_RawKeyPress:
                case XI_RawKeyRelease:
                    // Only the Escape key is reported; other keys are read and dropped.
                    if (raw->detail == keycode_escape)
                        into.push_back({cookie->evtype == XI_RawKeyPress ? InputNotice::Kind::escape_down
                                                                        : InputNotice::Kind::escape_up,
                                        hw, {}});
                    break;
                case XI_RawButtonPress:
                    into.push_back({InputNotice::Kind::button_down, hw, {}});
                    break;
                case XI_RawMotion:
                    into.push_back({InputNotice::Kind::motion, hw, {}});
                    break;
            }
        }
        XFreeEventData(dpy, cookie);
    }
}

bool Xi2Probe::is_hardware(int device) {
    if (auto it = hardware_.find(device); it != hardware_.end()) return it->second;
    ErrorTrap trap(conn_->get());
    const bool xtest = is_xtest_device(conn_->get(), device);
    // An X error during the lookup, such as from a device that vanished, counts as not hardware
    // and is cached like any other answer.
    const bool failed = trap.sync() != 0;
    return hardware_[device] = !xtest && !failed;
}

}  // namespace tarvin::control::x11
