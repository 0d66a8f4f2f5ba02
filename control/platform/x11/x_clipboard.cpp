/*
 * Serves the X CLIPBOARD selection from a private thread that owns the connection and a 1x1
 * window, and reads other owners' selections through it. Public calls hand closures to that thread
 * through on_thread(), which wakes its poll loop with an eventfd and blocks until the job has run.
 * While waiting for a reply, next_event() keeps dispatching other events, so requests keep being
 * answered even in the middle of a read. offer_, pending_ and owned_since_ are touched only on the
 * thread, and the counters are atomics for readers elsewhere. A state file holding a digest of
 * typed text lets clear_left_typing() empty a clipboard that a crash left holding that text.
 */
#include "control/platform/x11/x_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include "control/platform/x11/x11_handles.h"

namespace tarvin::control::x11 {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long start-up may spend looking for typed text a crash left behind.
constexpr auto leftover_check_time = 1000ms;

// Xlib hands format-32 data out and takes it back in longs; formats 8 and 16 in bytes and shorts.
std::size_t unit_size(int format) { return format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1; }

// A digest that names a typed text in the state file without keeping the text (FNV-1a).
std::string digest(const std::string& text) {
    // The 64-bit hash is written as decimal text, which is what clear_left_typing() reads back and
    // compares.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return std::to_string(h);
}

std::string atom_name(::Display* dpy, Atom a) {
    XPtr<char> name(a == None ? nullptr : XGetAtomName(dpy, a));
    return name ? std::string(name.get()) : std::string();
}

// The names in an answer to TARGETS (format-32 data, in longs).
std::vector<std::string> atom_names(::Display* dpy, const std::string& raw) {
    std::vector<std::string> out;
    // A trailing fragment shorter than one long is ignored.
    for (std::size_t i = 0; i + sizeof(long) <= raw.size(); i += sizeof(long)) {
        long atom = 0;
        std::memcpy(&atom, raw.data() + i, sizeof atom);
        out.push_back(atom_name(dpy, static_cast<Atom>(atom)));
    }
    return out;
}

}  // namespace

Result<std::unique_ptr<XClipboard>> XClipboard::open(const std::string& display, std::string state_file) {
    auto conn = Connection::open(display);
    if (!conn) return conn.failure();
    // Non-blocking, so the thread's unconditional read() returns at once when no wake-up was
    // written.
    Fd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake) return fail(ErrorKind::unavailable, "cannot make the clipboard's wake-up");
    auto clipboard = std::unique_ptr<XClipboard>(new XClipboard(std::move(*conn), std::move(wake), std::move(state_file)));
    // Runs on the thread before open() returns, so a crash's leftover is dealt with before any
    // caller can use the clipboard.
    clipboard->on_thread([c = clipboard.get()] { c->clear_left_typing(); });
    return clipboard;
}

XClipboard::XClipboard(std::unique_ptr<Connection> conn, Fd wake_fd, std::string state_file)
    : conn_(std::move(conn)), wake_fd_(std::move(wake_fd)), state_file_(std::move(state_file)) {
    ::Display* dpy = conn_->get();
    // The unmapped window owns the selection, receives conversions and supplies server timestamps.
    window_ = XCreateSimpleWindow(dpy, conn_->root(), 0, 0, 1, 1, 0, 0, 0);
    // PropertyNotify is needed by server_time() and by incremental (INCR) transfers.
    XSelectInput(dpy, window_, PropertyChangeMask);
    clipboard_ = XInternAtom(dpy, "CLIPBOARD", False);
    targets_ = XInternAtom(dpy, "TARGETS", False);
    timestamp_ = XInternAtom(dpy, "TIMESTAMP", False);
    incr_ = XInternAtom(dpy, "INCR", False);
    atom_ = XA_ATOM;
    stamp_ = XInternAtom(dpy, "TARVIN_CLIPBOARD_TIME", False);
    for (int i = 0; i < 4; ++i)
        properties_.push_back(XInternAtom(dpy, ("TARVIN_CLIPBOARD_" + std::to_string(i)).c_str(), False));
    const long units = XExtendedMaxRequestSize(dpy) > 0 ? XExtendedMaxRequestSize(dpy) : XMaxRequestSize(dpy);
    // Request sizes are in 4-byte units. Example: 262143 units give 1048572 bytes, minus 1024
    // leaves 1047548 as the largest form.
    max_form_ = static_cast<std::size_t>(units) * 4 - 1024;  // room for the request's own fields
    XFlush(dpy);
    // Started last, once every field the thread reads is set.
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

XClipboard::~XClipboard() {
    thread_.request_stop();
    const std::uint64_t one = 1;
    // Wakes the poll so the stop is seen without waiting out the timeout.
    [[maybe_unused]] const auto n = write(wake_fd_.get(), &one, sizeof one);
    thread_.join();
    // Reached after the thread has ended, so X calls are made here directly; on a lost connection
    // none are made.
    if (conn_->lost()) return;
    // Typed text never outlives the app on the clipboard.
    if (offer_ && offer_->is_typed()) {
        XSetSelectionOwner(conn_->get(), clipboard_, None, CurrentTime);
        note_typing(nullptr);
    }
    XDestroyWindow(conn_->get(), window_);
    XFlush(conn_->get());
}

void XClipboard::on_thread(const std::function<void()>& job) {
    std::mutex done_mutex;
    std::condition_variable done_cv;
    bool done = false;
    {
        // The lock guards only the queue, which the thread swaps out under the same mutex.
        std::lock_guard lock(mutex_);
        // The lambda captures the caller's locals by reference; this is sound only because the
        // caller waits below until done is set.
        jobs_.push_back([&] {
            job();
            std::lock_guard l(done_mutex);
            done = true;
            done_cv.notify_all();
        });
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = write(wake_fd_.get(), &one, sizeof one);
    std::unique_lock lock(done_mutex);
    done_cv.wait(lock, [&] { return done; });
}

void XClipboard::run(std::stop_token stop) {
    ::Display* dpy = conn_->get();
    while (!stop.stop_requested()) {
        // A lost connection's socket is always readable: then only the wake-up is waited for.
        const bool lost = conn_->lost();
        pollfd fds[2] = {{wake_fd_.get(), POLLIN, 0}, {ConnectionNumber(dpy), POLLIN, 0}};
        // The 200 ms cap bounds how late a stop request is noticed.
        int wait_ms = 200;
        if (pending_)
            wait_ms = static_cast<int>(std::clamp<std::int64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(pending_->at - Clock::now()).count(), 0, 200));
        // Events already in Xlib's queue would not make the socket readable, so the loop polls
        // only when that queue is empty.
        if (lost || XPending(dpy) == 0) poll(fds, lost ? 1 : 2, wait_ms);
        std::uint64_t drained = 0;
        // Empties the eventfd counter; with nothing written, the non-blocking read just fails.
        [[maybe_unused]] const auto n = read(wake_fd_.get(), &drained, sizeof drained);
        std::vector<std::function<void()>> jobs;
        {
            std::lock_guard lock(mutex_);
            jobs.swap(jobs_);
        }
        // Jobs run after the lock is released, so callers queueing new jobs are not blocked
        // meanwhile.
        for (auto& job : jobs) job();
        while (!conn_->lost() && XPending(dpy) > 0) {
            XEvent e;
            XNextEvent(dpy, &e);
            dispatch(e);
        }
        // The give-back is removed from pending_ before restore() runs.
        if (pending_ && Clock::now() >= pending_->at) restore(std::exchange(pending_, std::nullopt)->copy);
        XFlush(dpy);
    }
    // On stop, a waiting give-back is made at once instead of being dropped.
    if (pending_) restore(std::exchange(pending_, std::nullopt)->copy);
    // Whoever still waits is answered: a job after the stop does nothing.
    std::lock_guard lock(mutex_);
    for (auto& job : jobs_) job();
    jobs_.clear();
}

// Handles what has come, a SelectionClear above all, before the ownership is asked about.
void XClipboard::drain() {
    if (conn_->lost()) return;
    ::Display* dpy = conn_->get();
    // XSync pulls everything the server has already sent into Xlib's queue, including a
    // SelectionClear.
    XSync(dpy, False);
    while (!conn_->lost() && XPending(dpy) > 0) {
        XEvent e;
        XNextEvent(dpy, &e);
        dispatch(e);
    }
}

bool XClipboard::next_event(XEvent& out, const std::function<bool(const XEvent&)>& wanted, Clock::time_point deadline) {
    ::Display* dpy = conn_->get();
    for (;;) {
        while (!conn_->lost() && XPending(dpy) > 0) {
            XNextEvent(dpy, &out);
            if (wanted(out)) return true;
            // Unwanted events are still handled, so other clients' requests are answered while a
            // read waits.
            dispatch(out);
        }
        if (conn_->lost()) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        // Woken by readable data or the deadline; the loop then checks the queue and the time
        // again.
        poll(&fd, 1, static_cast<int>(left));
    }
}

void XClipboard::dispatch(const XEvent& e) {
    if (e.type == SelectionRequest) {
        answer(e);
    } else if (e.type == SelectionClear && e.xselectionclear.selection == clipboard_) {
        // Someone copied: what this object offered is no longer the clipboard.
        if (offer_ && offer_->is_typed()) note_typing(nullptr);
        offer_.reset();
        // Someone else copied, so a waiting give-back is dropped and never overwrites their copy.
        pending_.reset();
    }
    // A SelectionNotify no read waits for any more (it came too late) is dropped.
}

void XClipboard::answer(const XEvent& event) {
    ::Display* dpy = conn_->get();
    const XSelectionRequestEvent& rq = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = rq.display;
    reply.xselection.requestor = rq.requestor;
    reply.xselection.selection = rq.selection;
    reply.xselection.target = rq.target;
    reply.xselection.time = rq.time;
    reply.xselection.property = None;
    // A requestor that names no property gets the reply in a property named after the target.
    const Atom property = rq.property == None ? rq.target : rq.property;
    // Requests stamped earlier than our ownership are refused; CurrentTime is accepted.
    const bool ours = rq.selection == clipboard_ && offer_ && (rq.time == CurrentTime || rq.time >= owned_since_);
    // Errors from writing to a requestor's window are caught here instead of ending the
    // connection.
    ErrorTrap trap(dpy);  // the requestor may be gone already
    if (ours && rq.target == targets_) {
        // TARGETS always lists TARGETS and TIMESTAMP first, then the offer's own forms.
        std::vector<Atom> list{targets_, timestamp_};
        for (const std::string& name : offer_->targets()) list.push_back(XInternAtom(dpy, name.c_str(), False));
        XChangeProperty(dpy, rq.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
        reply.xselection.property = property;
        ++offered_;
    } else if (ours && rq.target == timestamp_) {
        long since = static_cast<long>(owned_since_);
        XChangeProperty(dpy, rq.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&since), 1);
        reply.xselection.property = property;
    } else if (ours) {
        const std::string name = atom_name(dpy, rq.target);
        // Requests for secret_hint and typed_marker do not count as asking for the text.
        if (name != secret_hint && name != typed_marker) ++asked_;
        // A form larger than one request can carry is refused, leaving the reply's property None.
        if (auto form = offer_->answer(name); form && form->data.size() <= max_form_) {
            XChangeProperty(dpy, rq.requestor, property, XInternAtom(dpy, form->type.c_str(), False), form->format,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(form->data.data()),
                            static_cast<int>(form->data.size() / unit_size(form->format)));
            reply.xselection.property = property;
            served_.store(offer_->served());
        }
    }
    // The reply is sent in every case; a property of None tells the requestor it was refused.
    XSendEvent(dpy, rq.requestor, False, NoEventMask, &reply);
    (void)trap.sync();
}

// A timestamp from the server: the time of a change to a property of our own window.
unsigned long XClipboard::server_time(Clock::time_point deadline) {
    ::Display* dpy = conn_->get();
    // Appending nothing leaves the value alone but still makes the server send a PropertyNotify
    // that carries its time.
    XChangeProperty(dpy, window_, stamp_, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XFlush(dpy);
    XEvent e;
    const bool got = next_event(
        e, [&](const XEvent& ev) { return ev.type == PropertyNotify && ev.xproperty.window == window_ && ev.xproperty.atom == stamp_; },
        deadline);
    // On timeout CurrentTime is used instead.
    return got ? e.xproperty.time : CurrentTime;
}

Result<std::optional<ClipboardForm>> XClipboard::convert(unsigned long target, unsigned long time,
                                                         Clock::time_point deadline, std::size_t budget) {
    ::Display* dpy = conn_->get();
    // Each read uses the next of the four properties in turn.
    const Atom property = properties_[next_property_++ % properties_.size()];
    // Cleared first, so a value left by an earlier read is not taken as this answer.
    XDeleteProperty(dpy, window_, property);
    XConvertSelection(dpy, clipboard_, target, property, window_, time);
    XFlush(dpy);
    XEvent e;
    const bool answered = next_event(
        e,
        [&](const XEvent& ev) {
            // Matching the request's time as well drops late answers to earlier reads.
            return ev.type == SelectionNotify && ev.xselection.requestor == window_ && ev.xselection.selection == clipboard_ &&
                   ev.xselection.target == target && ev.xselection.time == time;
        },
        deadline);
    if (conn_->lost()) return fail(ErrorKind::lost, display_lost);
    const std::string name = atom_name(dpy, target);
    if (!answered)
        return fail(ErrorKind::timed_out,
                    "the program that holds the clipboard did not hand over its \"" + name + "\" in time");
    // The owner refused this target: no form, but not an error.
    if (e.xselection.property == None) return std::optional<ClipboardForm>{};

    auto take = [&](ClipboardForm& form, bool& incr) -> bool {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is in 32-bit units, one more than the budget, so data over budget leaves
        // `after` above zero. Reading with delete set also tells an INCR owner to send its next
        // piece.
        if (XGetWindowProperty(dpy, window_, property, 0, static_cast<long>(budget / 4 + 1), True, AnyPropertyType, &type,
                               &format, &count, &after, &data) != Success)
            return false;
        XPtr<unsigned char> owned(data);
        // More than the budget is reported as too much.
        if (after > 0) return false;
        incr = type == incr_;
        if (incr) return true;
        form.type = atom_name(dpy, type);
        form.format = format;
        if (data) form.data.append(reinterpret_cast<const char*>(data), count * unit_size(format));
        return true;
    };

    ClipboardForm form{name, {}, 8, {}};
    bool incr = false;
    // The limit is shown in whole MB by shifting off 20 bits.
    const std::string too_much = "the clipboard holds more than " + std::to_string(clipboard_copy_limit >> 20) + " MB";
    if (!take(form, incr)) return fail(ErrorKind::unavailable, too_much);
    if (!incr) return std::optional<ClipboardForm>(std::move(form));
    // In pieces: each new value of the property is one, and an empty one ends them. Deleting
    // the INCR notice above asked for the first.
    for (;;) {
        const bool piece = next_event(
            e,
            [&](const XEvent& ev) {
                return ev.type == PropertyNotify && ev.xproperty.window == window_ && ev.xproperty.atom == property &&
                       ev.xproperty.state == PropertyNewValue;
            },
            deadline);
        if (!piece)
            return fail(ErrorKind::timed_out,
                        "the program that holds the clipboard did not hand over its \"" + name + "\" in time");
        ClipboardForm part{name, {}, 8, {}};
        bool again = false;
        // The budget holds for the pieces together, not for each one.
        if (!take(part, again) || form.data.size() + part.data.size() > budget) {
            XDeleteProperty(dpy, window_, property);
            return fail(ErrorKind::unavailable, too_much);
        }
        // The empty closing piece ends the transfer; its type and format are not kept.
        if (part.data.empty()) return std::optional<ClipboardForm>(std::move(form));
        form.type = part.type;
        form.format = part.format;
        form.data += part.data;
    }
}

Result<ClipboardCopy> XClipboard::read_copy(Clock::time_point deadline) {
    ::Display* dpy = conn_->get();
    // With no owner, the copy is empty and nothing is asked.
    if (XGetSelectionOwner(dpy, clipboard_) == None) return ClipboardCopy{};
    // One timestamp serves every conversion below, so all forms come from the same owner.
    const unsigned long time = server_time(deadline);
    // The list of forms is capped at 64 KiB.
    auto list = convert(targets_, time, deadline, 64 * 1024);
    if (!list) return list.failure();
    // A TARGETS answer must be a list of atoms, which is format 32.
    if (!*list || (*list)->format != 32)
        return fail(ErrorKind::unavailable, "the program that holds the clipboard does not say what it holds");
    const std::vector<std::string> offered = atom_names(dpy, (*list)->data);
    ClipboardCopy copy;
    // The budget is shared by all forms: each form's size is taken from what the next may use.
    std::size_t left = std::min(clipboard_copy_limit, max_form_);
    for (const std::string& name : content_targets(offered)) {
        auto form = convert(XInternAtom(dpy, name.c_str(), False), time, deadline, left);
        if (!form) return form.failure();
        // A refused form is skipped and the copy goes on without it.
        if (!*form) continue;  // refused: that form is not to be had
        left -= (*form)->data.size();
        copy.forms.push_back(std::move(**form));
    }
    return copy;
}

Result<ClipboardCopy> XClipboard::copy(std::chrono::milliseconds within) {
    // Stays the answer if the thread never runs the job.
    Result<ClipboardCopy> out = fail(ErrorKind::unavailable, "the clipboard is closed");
    on_thread([&] {
        if (conn_->lost()) {
            out = fail(ErrorKind::lost, display_lost);
            return;
        }
        if (pending_) {
            // Hands back the copy waiting to be restored and cancels that give-back.
            out = std::exchange(pending_, std::nullopt)->copy;
            return;
        }
        // What we own is not typed text, so the forms are taken straight from the offer, with no
        // round trip to the server.
        if (offer_ && !offer_->is_typed()) {
            // Our own keeping of the person's copy: hand that back as it is.
            ClipboardCopy kept;
            for (const std::string& t : offer_->targets())
                if (auto f = offer_->answer(t)) kept.forms.push_back(std::move(*f));
            out = std::move(kept);
            return;
        }
        out = read_copy(Clock::now() + within);
    });
    return out;
}

void XClipboard::take_ownership(std::optional<ClipboardOffer> offer) {
    ::Display* dpy = conn_->get();
    // Ownership uses a server timestamp, since a conflicting owner's later time would otherwise be
    // ignored; waiting for it takes at most 1 s.
    const unsigned long time = server_time(Clock::now() + 1s);
    // With no offer, ownership is handed to None, which empties the clipboard.
    XSetSelectionOwner(dpy, clipboard_, offer ? window_ : None, time);
    owned_since_ = time;
    pending_.reset();  // whatever was to come back is replaced
    served_ = 0;
    offered_ = 0;
    asked_ = 0;
    // The server is asked who won; the offer is kept only when this window really owns the
    // clipboard.
    offer_ = XGetSelectionOwner(dpy, clipboard_) == window_ ? std::move(offer) : std::nullopt;
}

Result<void> XClipboard::offer(ClipboardOffer offer) {
    bool owned = false;
    on_thread([&] {
        if (conn_->lost()) return;
        const bool typed = offer.is_typed();
        if (typed) {
            // The digest goes first: a crash from here on leaves a trace to clear.
            note_typing(offer.typed_text());
        }
        take_ownership(std::move(offer));
        owned = offer_.has_value();
        // The record is removed again when ownership was not won.
        if (typed && !owned) note_typing(nullptr);
    });
    // Also fails when the connection is lost, since the job then sets nothing.
    if (!owned) return conn_->failure(ErrorKind::refused, "the clipboard could not be taken over");
    return {};
}

bool XClipboard::owns() {
    bool owned = false;
    on_thread([&] {
        // A SelectionClear already sent is handled first, so a recent copy by someone else is
        // seen.
        drain();
        owned = !conn_->lost() && offer_ && XGetSelectionOwner(conn_->get(), clipboard_) == window_;
    });
    return owned;
}

void XClipboard::open_paste() {
    on_thread([&] {
        if (offer_) offer_->open_paste();
    });
}

void XClipboard::close_paste() {
    on_thread([&] {
        if (offer_) offer_->close_paste();
    });
}

bool XClipboard::give_back(ClipboardCopy copy) {
    bool given = false;
    on_thread([&] { given = restore(std::move(copy)); });
    return given;
}

void XClipboard::give_back_later(ClipboardCopy copy, std::chrono::milliseconds after) {
    on_thread([&] {
        // Stops handing out the typed text while the give-back waits.
        if (offer_) offer_->close_paste();
        pending_ = Pending{std::move(copy), Clock::now() + after};
    });
}

bool XClipboard::restore(ClipboardCopy copy) {
    drain();
    // Nothing changes unless this window still owns the clipboard.
    if (conn_->lost() || !offer_ || XGetSelectionOwner(conn_->get(), clipboard_) != window_) return false;
    const bool typed = offer_->is_typed();
    // Owned anew, so that the compositor and clipboard managers read the new forms.
    if (copy.forms.empty()) take_ownership(std::nullopt);
    else take_ownership(ClipboardOffer::restored(std::move(copy)));
    // The typed text is gone from the clipboard, so its record is removed.
    if (typed) note_typing(nullptr);
    return true;
}

// Records (or with nothing, forgets) that typed text is on the clipboard.
void XClipboard::note_typing(const std::string* text) {
    // Without a state file nothing is recorded.
    if (state_file_.empty()) return;
    if (!text) {
        std::remove(state_file_.c_str());
        return;
    }
    // Overwrites any earlier digest: only the latest typed text is kept.
    std::ofstream(state_file_, std::ios::trunc) << digest(*text) << '\n';
}

// After a crash mid-paste the clipboard may still hold the typed text: kept by a clipboard
// manager or the compositor. It is cleared when it carries our marker or the recorded digest.
void XClipboard::clear_left_typing() {
    std::string recorded;
    // Only the first whitespace-separated token is read, which is all note_typing() writes.
    if (!state_file_.empty()) std::ifstream(state_file_) >> recorded;
    ::Display* dpy = conn_->get();
    // No owner means nothing is left, so only the record is removed.
    if (XGetSelectionOwner(dpy, clipboard_) == None) {
        note_typing(nullptr);
        return;
    }
    const auto deadline = Clock::now() + leftover_check_time;
    const unsigned long time = server_time(deadline);
    auto list = convert(targets_, time, deadline, 64 * 1024);
    // If the list cannot be read, the record stays for the next start.
    if (!list || !*list) return;
    const std::vector<std::string> offered = atom_names(dpy, (*list)->data);
    // The marker alone is enough. Without it the text is fetched, and it counts only if its digest
    // equals the recorded one.
    bool marked = std::find(offered.begin(), offered.end(), typed_marker) != offered.end();
    if (!marked && !recorded.empty()) {
        auto text = convert(XInternAtom(dpy, "UTF8_STRING", False), time, deadline, clipboard_copy_limit);
        marked = text && *text && digest((*text)->data) == recorded;
    }
    // Owning with nothing empties the clipboard.
    if (marked) take_ownership(std::nullopt);
    note_typing(nullptr);
}

}  // namespace tarvin::control::x11
