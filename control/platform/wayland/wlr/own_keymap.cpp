/*
 * Builds a complete XKB keymap as text. It holds a fixed US layout for letters, digits, common
 * control keys and modifiers, plus a block of spare keycodes that bind() hands to other characters
 * on demand. key_for() finds a character's existing key, and bind() claims a slot for it, reusing
 * the least recently bound slot once all are taken. text() writes the fixed keys and every bound
 * slot, so a slot bound later appears only in a map produced after that bind().
 */
#include "control/platform/wayland/wlr/own_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace tarvin::control::wlr {

namespace {

struct FixedKey {
    std::uint32_t code;
    const char* syms;  // the symbols of its levels, as XKB writes them
};

// Linux input codes with the symbols of a US keyboard.
constexpr FixedKey fixed_keys[] = {
    {1, "Escape"}, {2, "1, exclam"}, {3, "2, at"}, {4, "3, numbersign"}, {5, "4, dollar"},
    {6, "5, percent"}, {7, "6, asciicircum"}, {8, "7, ampersand"}, {9, "8, asterisk"}, {10, "9, parenleft"},
    {11, "0, parenright"}, {14, "BackSpace"}, {15, "Tab"}, {16, "q, Q"}, {17, "w, W"}, {18, "e, E"},
    {19, "r, R"}, {20, "t, T"}, {21, "y, Y"}, {22, "u, U"}, {23, "i, I"}, {24, "o, O"}, {25, "p, P"},
    {28, "Return"}, {29, "Control_L"}, {30, "a, A"}, {31, "s, S"}, {32, "d, D"}, {33, "f, F"}, {34, "g, G"},
    {35, "h, H"}, {36, "j, J"}, {37, "k, K"}, {38, "l, L"}, {42, "Shift_L"}, {44, "z, Z"}, {45, "x, X"},
    {46, "c, C"}, {47, "v, V"}, {48, "b, B"}, {49, "n, N"}, {50, "m, M"}, {56, "Alt_L"}, {57, "space"},
    {59, "F1"}, {60, "F2"}, {61, "F3"}, {62, "F4"}, {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"},
    {67, "F9"}, {68, "F10"}, {87, "F11"}, {88, "F12"}, {102, "Home"}, {103, "Up"}, {104, "Prior"},
    {105, "Left"}, {106, "Right"}, {107, "End"}, {108, "Down"}, {109, "Next"}, {111, "Delete"},
    {125, "Super_L"},
};

// The block of keys for other characters: codes no fixed key uses, below XKB's limit of 255.
constexpr std::uint32_t first_slot = 150, last_slot = 247;

// XKB keycodes are Linux input codes plus 8; for example, Escape, code 1, becomes <I9> = 9.
constexpr std::uint32_t xkb_code(std::uint32_t code) { return code + 8; }

// Only characters typed by an unshifted fixed key are found here; capitals and shifted symbols
// fall through to the slots.
std::optional<std::uint32_t> fixed_key_for(char32_t ch) {
    if (ch == U' ') return 57;
    if (ch == U'\n' || ch == U'\r') return 28;
    if (ch == U'\t') return 15;
    // The digits '1' to '9' sit on codes 2 to 10 in order; for example, '5' gives 2 + 4 = 6.
    if (ch >= U'1' && ch <= U'9') return 2 + static_cast<std::uint32_t>(ch - U'1');
    if (ch == U'0') return 11;
    if (ch >= U'a' && ch <= U'z') {
        // Letter keys start with the lower-case letter followed by a comma, as in "q, Q"; "space"
        // starts with 's' but fails the comma test.
        for (const auto& k : fixed_keys)
            if (k.syms[0] == static_cast<char>(ch) && k.syms[1] == ',') return k.code;
    }
    return std::nullopt;
}

}  // namespace

OwnKeymap::OwnKeymap() {
    // Creates 98 slots, codes 150 to 247, all unbound, since bound_at 0 marks an empty slot.
    for (std::uint32_t c = first_slot; c <= last_slot; ++c) slots_.push_back({c, 0, 0});
}

std::size_t OwnKeymap::capacity() { return last_slot - first_slot + 1; }

std::optional<std::uint32_t> OwnKeymap::key_for(char32_t ch) const {
    if (auto k = fixed_key_for(ch)) return k;
    // Slots with bound_at 0 are skipped, so their zero ch never matches.
    for (const Slot& s : slots_)
        if (s.bound_at && s.ch == ch) return s.code;
    return std::nullopt;
}

std::optional<std::uint32_t> OwnKeymap::bind(char32_t ch) {
    // The map names each symbol: one whose name reads back as another (control characters'
    // "U0001") would put a key that types nothing into it.
    const xkb_keysym_t sym = xkb_utf32_to_keysym(static_cast<std::uint32_t>(ch));
    char name[64] = {};
    // Rejects characters with no keysym, and any whose keysym name does not parse back to the same
    // keysym, because text() writes keys by name.
    if (sym == XKB_KEY_NoSymbol || xkb_keysym_get_name(sym, name, sizeof name) <= 0 ||
        xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS) != sym)
        return std::nullopt;
    // Takes the slot with the smallest bound_at, so an unbound slot is used first, then the least
    // recently bound; with all 98 slots full, the oldest character loses its key.
    Slot& s = *std::min_element(slots_.begin(), slots_.end(),
                                [](const Slot& a, const Slot& b) { return a.bound_at < b.bound_at; });
    s.ch = ch;
    // A rising counter, so every bound slot has a nonzero stamp and newer bindings sort later.
    s.bound_at = ++clock_;
    return s.code;
}

std::string OwnKeymap::text() const {
    std::string keycodes, symbols;
    const auto key = [&](std::uint32_t code, const std::string& syms) {
        const std::string name = "<I" + std::to_string(xkb_code(code)) + ">";
        keycodes += "    " + name + " = " + std::to_string(xkb_code(code)) + ";\n";
        symbols += "    key " + name + " { [ " + syms + " ] };\n";
    };
    for (const auto& k : fixed_keys) key(k.code, k.syms);
    for (const Slot& s : slots_) {
        if (!s.bound_at) continue;
        char name[64] = {};
        // Writes the same keysym name that bind() checked, so it reads back as that keysym.
        xkb_keysym_get_name(xkb_utf32_to_keysym(static_cast<std::uint32_t>(s.ch)), name, sizeof name);
        key(s.code, name);
    }
    const auto modifier = [](const char* mod, std::uint32_t code) {
        return std::string("    modifier_map ") + mod + " { <I" + std::to_string(xkb_code(code)) + "> };\n";
    };
    // Ties Shift, Control, Mod1 and Mod4 to the fixed keys 42, 29, 56 and 125.
    symbols += modifier("Shift", 42) + modifier("Control", 29) + modifier("Mod1", 56) + modifier("Mod4", 125);
    // Keycodes span 8 to 255, and types and compatibility come from XKB's "complete" sets.
    return "xkb_keymap {\n"
           "  xkb_keycodes \"tarvin\" {\n    minimum = 8;\n    maximum = 255;\n" + keycodes + "  };\n"
           "  xkb_types \"tarvin\" { include \"complete\" };\n"
           "  xkb_compatibility \"tarvin\" { include \"complete\" };\n"
           "  xkb_symbols \"tarvin\" {\n" + symbols + "  };\n"
           "};\n";
}

}  // namespace tarvin::control::wlr
