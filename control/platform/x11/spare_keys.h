#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "control/input/key_leases.h"
#include "control/platform/x11/x11_connection.h"
#include "control/platform/x11/x11_handles.h"
#include "base/result.h"

namespace tarvin::control::x11 {

// Characters that the layout cannot type, bound for a while to keycodes that have no
// symbols, and those keycodes given back afterwards. Clients reload their keymap when
// MappingNotify reaches them and translate a key with the mapping of the moment they read it,
// so a keycode is rebound or given back only once the focused client has read its presses (see
// KeyLeases): when the witness sees what they typed (the focused field's text), else when the
// client has answered a ping sent behind them. The text comes first, since a browser may answer
// the ping before it translates the keys it read. Only where neither can tell (no field to
// read, no focus or no _NET_WM_PING) does `settle` after the last press stand in; the keycode
// rebound is always the one used longest ago.
//
// Bindings change the whole server's keymap, so one process-wide lock keeps this process's
// synthesizers from binding at the same time; it is held from the first binding until the
// keycodes are given back.
class SpareKeys {
public:
    // How long a client that answers no pings is given to read its keys.
    static constexpr std::chrono::milliseconds settle{150};
    // How long a busy client may take to answer.
    static constexpr std::chrono::milliseconds answer_time{5000};

    // Whether the focused client shows every key sent so far: nothing when it cannot tell
    // (then it is not asked again), false while not yet.
    using Witness = std::function<std::optional<bool>()>;

    SpareKeys(const Connection& conn, std::vector<std::uint8_t> spare, Witness witness = {})
        : conn_(conn), dpy_(conn.get()), leases_(std::move(spare)), witness_(std::move(witness)) {}
    ~SpareKeys() { restore(); }
    SpareKeys(const SpareKeys&) = delete;
    SpareKeys& operator=(const SpareKeys&) = delete;

    // The keycode bound to `ch`, binding it now if needed. When every spare keycode is taken,
    // the least recently used one is rebound once the focused client has read its presses;
    // fails when that client does not answer in time.
    Result<std::uint8_t> bind(char32_t ch);

    // Notes that a bound key was just pressed or released.
    void pressed(std::uint8_t keycode);
    void released(std::uint8_t keycode);

    // Gives every keycode back once the focused client has read its presses (or has had no
    // answer in `answer_time`).
    void restore();

private:
    // Waits until the focused client has read what was sent; false when it did not answer.
    bool caught_up();
    // Waits until the witness sees every key sent; false when it cannot tell or the time ran out.
    bool witnessed();
    Result<void> set(std::uint8_t keycode, unsigned long keysym);

    const Connection& conn_;
    ::Display* dpy_;
    KeyLeases leases_;
    Witness witness_;
    std::unique_lock<std::mutex> lock_;
    std::chrono::steady_clock::time_point last_use_{};
};

}  // namespace tarvin::control::x11
