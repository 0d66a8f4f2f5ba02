#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "control/platform/x11/x11_handles.h"

namespace tarvin::control::x11 {

// One key press that types a character: the key, with Shift held or not.
struct Stroke {
    std::uint8_t keycode = 0;
    bool shift = false;
};

// The keyboard's mapping and active group at one moment.
class KeyboardLayout {
public:
    // Nothing when the server has no XKB.
    static std::optional<KeyboardLayout> read(::Display* dpy);

    // The key of the active group that types `ch` on its first level, or else on the level
    // that Shift alone selects. Nothing when no key of the group types it that way.
    std::optional<Stroke> find(char32_t ch) const;

    // Keycodes that carry no symbols at all, highest first: free to bind for a while.
    std::vector<std::uint8_t> spare_keycodes() const;

private:
    KeyboardLayout(XkbDescOwner desc, int group) : desc_(std::move(desc)), group_(group) {}
    std::optional<Stroke> find_on_level(char32_t ch, int level) const;

    XkbDescOwner desc_;
    int group_;
};

// The keysym that stands for a Unicode character.
unsigned long keysym_of(char32_t ch);

}  // namespace tarvin::control::x11
