#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "control/platform/x11/x11_handles.h"
#include "base/result.h"

namespace tarvin::control::x11 {

// Characters that the layout cannot type, bound for a while to keycodes that have no
// symbols, and those keycodes given back afterwards. Clients reload their keymap only when
// MappingNotify reaches them, and read it while translating the key event that follows, so a
// keycode is given back only after `settle` has passed since its last use: sooner, a busy
// client would translate the key with the restored (empty) mapping.
//
// Bindings change the whole server's keymap, so one process-wide lock keeps this process's
// synthesizers from binding at the same time; it is held from the first binding until the
// keycodes are given back.
class SpareKeys {
public:
    static constexpr std::chrono::milliseconds settle{150};

    SpareKeys(::Display* dpy, std::vector<std::uint8_t> spare) : dpy_(dpy), spare_(std::move(spare)) {}
    ~SpareKeys() { restore(); }
    SpareKeys(const SpareKeys&) = delete;
    SpareKeys& operator=(const SpareKeys&) = delete;

    // The keycode bound to `ch`, binding it now if needed. When every spare keycode is
    // taken, the bindings are first given back (after the settle time).
    Result<std::uint8_t> bind(char32_t ch);

    // Notes that a bound key was just pressed or released.
    void used() { last_use_ = std::chrono::steady_clock::now(); }

    // Gives every keycode back, once clients have had time to read them.
    void restore();

private:
    Result<void> set(std::uint8_t keycode, unsigned long keysym);

    ::Display* dpy_;
    std::vector<std::uint8_t> spare_;
    std::vector<std::pair<char32_t, std::uint8_t>> bound_;
    std::unique_lock<std::mutex> lock_;
    std::chrono::steady_clock::time_point last_use_{};
};

}  // namespace tarvin::control::x11
