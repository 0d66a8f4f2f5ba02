#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "control/input/clipboard_offer.h"
#include "control/platform/x11/x11_connection.h"
#include "base/handle.h"
#include "base/result.h"

union _XEvent;

namespace tarvin::control::x11 {

// The desktop's clipboard through an X server (XWayland bridges its selections to and from
// Wayland clients). A thread of its own does all the X work and answers other clients'
// requests for as long as this object owns the clipboard. Safe to use from any thread.
//
// A paste goes: copy() what the person has, offer() the typed text (served only once
// open_paste() is called, and marked secret for clipboard managers), owns() just before the
// paste keys, close_paste(), then give_back() the copy unless someone copied meanwhile.
class XClipboard {
public:
    // `display` as for XOpenDisplay; empty means $DISPLAY. `state_file`, when given, records
    // while typed text is on the clipboard (a digest of it, never the text), so that the next
    // start clears what a crash left there.
    static Result<std::unique_ptr<XClipboard>> open(const std::string& display, std::string state_file = {});
    ~XClipboard();

    // Reads every form the clipboard holds, within `within` and clipboard_copy_limit. Fails,
    // saying why, when the owner does not answer in time or holds too much.
    Result<ClipboardCopy> copy(std::chrono::milliseconds within);

    // Owns the clipboard with `offer`. Fails when the server gave the ownership to no one.
    Result<void> offer(ClipboardOffer offer);

    // Whether this object still owns the clipboard, asked of the server now.
    bool owns();

    void open_paste();
    void close_paste();

    // Puts `copy` back (owning it, or leaving the clipboard empty when the copy is), but only
    // while this object still owns the clipboard: answers false, changing nothing, when
    // someone copied since the offer.
    bool give_back(ClipboardCopy copy);

    // The same, `after` from now, on the clipboard's own thread; meanwhile the clipboard stays
    // this object's and hands nothing out. A window reads a paste in steps after the compositor
    // took it from here, and a toolkit drops a read still under way when the clipboard changes
    // (GTK on Wayland does), so the change waits. copy() in the meantime answers with `copy`,
    // and the change is made at once when this object closes.
    void give_back_later(ClipboardCopy copy, std::chrono::milliseconds after);

    // How many times the offered text itself was handed out, how many times a client asked for
    // it (handed out or not), and how many times a client asked which forms the clipboard has
    // (as the compositor does when it takes over a new clipboard for its Wayland clients),
    // since the last offer.
    std::uint64_t served() const { return served_.load(); }
    std::uint64_t asked() const { return asked_.load(); }
    std::uint64_t offered() const { return offered_.load(); }

private:
    XClipboard(std::unique_ptr<Connection> conn, Fd wake_fd, std::string state_file);
    void run(std::stop_token stop);
    // Runs `job` on the thread and waits for it.
    void on_thread(const std::function<void()>& job);

    // On the thread.
    // Handles every event until one is `wanted` (into `out`) or the deadline passes.
    bool next_event(_XEvent& out, const std::function<bool(const _XEvent&)>& wanted,
                    std::chrono::steady_clock::time_point deadline);
    void dispatch(const _XEvent& e);
    void drain();
    void answer(const _XEvent& request);
    unsigned long server_time(std::chrono::steady_clock::time_point deadline);
    Result<std::optional<ClipboardForm>> convert(unsigned long target, unsigned long time,
                                                 std::chrono::steady_clock::time_point deadline, std::size_t budget);
    Result<ClipboardCopy> read_copy(std::chrono::steady_clock::time_point deadline);
    void take_ownership(std::optional<ClipboardOffer> offer);
    void clear_left_typing();
    bool restore(ClipboardCopy copy);
    void note_typing(const std::string* text);

    std::unique_ptr<Connection> conn_;  // used by the thread only
    Fd wake_fd_;
    std::string state_file_;
    unsigned long window_ = 0;
    unsigned long clipboard_ = 0, targets_ = 0, timestamp_ = 0, incr_ = 0, atom_ = 0, stamp_ = 0;
    std::vector<unsigned long> properties_;  // a ring, so that a late answer never lands in a later read
    std::size_t next_property_ = 0;
    std::size_t max_form_ = 0;  // the largest property one request can set

    std::optional<ClipboardOffer> offer_;  // what is served while owning; thread only
    unsigned long owned_since_ = 0;
    struct Pending {
        ClipboardCopy copy;
        std::chrono::steady_clock::time_point at;
    };
    std::optional<Pending> pending_;  // a give-back waiting for its time; thread only
    std::atomic<std::uint64_t> served_{0}, asked_{0}, offered_{0};

    std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
    std::jthread thread_;
};

}  // namespace tarvin::control::x11
