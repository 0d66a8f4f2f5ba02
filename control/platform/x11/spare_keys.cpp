#include "control/platform/x11/spare_keys.h"

#include <X11/Xlib.h>

#include <thread>

#include "control/platform/x11/keyboard_layout.h"
#include "control/platform/x11/x11_connection.h"

namespace tarvin::control::x11 {

namespace {
std::mutex binding_mutex;
}  // namespace

Result<std::uint8_t> SpareKeys::bind(char32_t ch) {
    for (const auto& [c, kc] : bound_)
        if (c == ch) return kc;
    if (spare_.empty()) return fail("no free key to type the character U+" + std::to_string(ch) + " with");
    if (bound_.size() == spare_.size()) restore();
    if (!lock_.owns_lock()) lock_ = std::unique_lock(binding_mutex);

    const std::uint8_t kc = spare_[bound_.size()];
    if (auto r = set(kc, keysym_of(ch)); !r) return Error{r.error()};
    bound_.emplace_back(ch, kc);
    return kc;
}

void SpareKeys::restore() {
    if (!bound_.empty()) {
        const auto since = std::chrono::steady_clock::now() - last_use_;
        if (since < settle) std::this_thread::sleep_for(settle - since);
        for (const auto& [c, kc] : bound_) (void)set(kc, NoSymbol);
        bound_.clear();
    }
    if (lock_.owns_lock()) lock_.unlock();
}

Result<void> SpareKeys::set(std::uint8_t keycode, unsigned long keysym) {
    KeySym syms[2] = {keysym, keysym};  // the same symbol with and without Shift
    ErrorTrap trap(dpy_);
    XChangeKeyboardMapping(dpy_, keycode, 2, syms, 1);
    if (trap.sync() != 0) return fail("the X server refused to change the keyboard mapping");
    // The server applies the change in order, but wait until it reads back before pressing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (;;) {
        int per = 0;
        XPtr<KeySym> now(XGetKeyboardMapping(dpy_, keycode, 1, &per));
        if (now && per > 0 && now.get()[0] == keysym) return {};
        if (std::chrono::steady_clock::now() > deadline) return fail("the keyboard mapping did not change");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace tarvin::control::x11
