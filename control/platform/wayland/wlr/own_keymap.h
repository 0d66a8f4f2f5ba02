#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvin::control::wlr {

// The keyboard map of this layer's virtual keyboard: fixed keys at their evdev positions with
// the symbols of a US keyboard (named keys, modifiers, letters, digits), and a block of keys
// bound on demand to any other character, so that any Unicode text types the same whatever
// layout the person uses. Codes are Linux input codes (the XKB keycode minus 8).
class OwnKeymap {
public:
    OwnKeymap();

    // The key that types `ch` with no modifier held; nothing when none does yet.
    std::optional<std::uint32_t> key_for(char32_t ch) const;

    // Binds `ch` to a free key of the block (or to the one bound longest ago when all are
    // taken) and answers its code. Nothing for a character no key symbol stands for.
    std::optional<std::uint32_t> bind(char32_t ch);

    // How many characters the block holds at once.
    static std::size_t capacity();

    // The map in XKB's text form, as the virtual keyboard takes it.
    std::string text() const;

private:
    struct Slot {
        std::uint32_t code = 0;
        char32_t ch = 0;
        std::uint64_t bound_at = 0;  // 0: free
    };
    std::vector<Slot> slots_;
    std::uint64_t clock_ = 0;
};

}  // namespace tarvin::control::wlr
