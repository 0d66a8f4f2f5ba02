#include "control/platform/x11/spare_keys.h"

#include <X11/Xlib.h>

#include <thread>

#include "control/platform/x11/client_round_trip.h"
#include "control/platform/x11/keyboard_layout.h"
#include "control/platform/x11/x11_connection.h"

namespace tarvin::control::x11 {

namespace {
std::mutex binding_mutex;
}  // namespace

Result<std::uint8_t> SpareKeys::bind(char32_t ch) {
    if (auto kc = leases_.bound(ch)) return *kc;
    if (leases_.size() == 0)
        return fail(ErrorKind::unavailable, "no free key to type the character U+" + std::to_string(ch) + " with");
    const auto slot = leases_.next();
    if (!slot)
        return fail(ErrorKind::unavailable,
                    "every free key is held down, so the character U+" + std::to_string(ch) + " cannot be typed");
    if (slot->unread && !caught_up())
        return fail(ErrorKind::timed_out, "the focused window did not take the keys typed so far in time");
    if (!lock_.owns_lock()) lock_ = std::unique_lock(binding_mutex);
    if (auto r = set(slot->keycode, keysym_of(ch)); !r) return r.failure();
    leases_.bind(slot->keycode, ch);
    return slot->keycode;
}

void SpareKeys::pressed(std::uint8_t keycode) {
    leases_.pressed(keycode);
    last_use_ = std::chrono::steady_clock::now();
}

void SpareKeys::released(std::uint8_t keycode) {
    leases_.released(keycode);
    last_use_ = std::chrono::steady_clock::now();
}

bool SpareKeys::caught_up() {
    XSync(dpy_, False);
    if (!witnessed()) {
        switch (focused_client_caught_up(dpy_, answer_time)) {
            case CaughtUp::yes: break;
            case CaughtUp::no_answer: return false;
            case CaughtUp::cannot_tell: {
                const auto since = std::chrono::steady_clock::now() - last_use_;
                if (since < settle) std::this_thread::sleep_for(settle - since);
                break;
            }
        }
    }
    leases_.all_seen();
    return true;
}

bool SpareKeys::witnessed() {
    const auto deadline = std::chrono::steady_clock::now() + answer_time;
    while (witness_) {
        const auto seen = witness_();
        if (seen == true) return true;
        // A field that shows something else than was typed (a mask, a length limit) never will.
        if (!seen || std::chrono::steady_clock::now() > deadline) witness_ = nullptr;
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void SpareKeys::restore() {
    const bool lost = conn_.lost();  // nothing to give back to a server that is gone
    if (!lost && leases_.unread()) (void)caught_up();  // given back even so: the keymap is the person's
    for (std::uint8_t kc : leases_.take_back())
        if (!lost) (void)set(kc, NoSymbol);
    if (lock_.owns_lock()) lock_.unlock();
}

Result<void> SpareKeys::set(std::uint8_t keycode, unsigned long keysym) {
    KeySym syms[2] = {keysym, keysym};  // the same symbol with and without Shift
    ErrorTrap trap(dpy_);
    XChangeKeyboardMapping(dpy_, keycode, 2, syms, 1);
    if (auto r = trap.check("the X server refused to change the keyboard mapping"); !r) return r;
    // The server applies the change in order, but wait until it reads back before pressing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (;;) {
        int per = 0;
        XPtr<KeySym> now(XGetKeyboardMapping(dpy_, keycode, 1, &per));
        if (now && per > 0 && now.get()[0] == keysym) return {};
        if (std::chrono::steady_clock::now() > deadline)
            return fail(ErrorKind::timed_out, "the keyboard mapping did not change");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace tarvin::control::x11
