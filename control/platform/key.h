#pragma once
#include <cstdint>

namespace tarvin::control {

// A key as the input synthesizer receives it. Keys on fixed positions carry the macOS
// virtual key code of that position on a US ANSI keyboard, the portable key identity
// that every platform maps to its own keys (the Command key 55 is Super on Linux).
// Any other character is a character key, which the synthesizer finds in the active
// keyboard layout.
struct Key {
    enum class Kind : std::uint8_t { code, character };

    Kind kind = Kind::code;
    std::uint16_t code = 0;  // virtual key code, for Kind::code
    char32_t ch = 0;         // Unicode scalar value, for Kind::character

    static constexpr Key of_code(std::uint16_t c) { return Key{Kind::code, c, 0}; }
    static constexpr Key of_char(char32_t c) { return Key{Kind::character, 0, c}; }

    friend bool operator==(const Key&, const Key&) = default;
};

// Virtual key codes of the named keys.
namespace vk {
inline constexpr std::uint16_t command = 55;
inline constexpr std::uint16_t control = 59;
inline constexpr std::uint16_t option = 58;  // Alt
inline constexpr std::uint16_t shift = 56;
inline constexpr std::uint16_t return_ = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t backspace = 51;       // deletes backwards
inline constexpr std::uint16_t forward_delete = 117;
inline constexpr std::uint16_t up = 126;
inline constexpr std::uint16_t down = 125;
inline constexpr std::uint16_t left = 123;
inline constexpr std::uint16_t right = 124;
inline constexpr std::uint16_t home = 115;
inline constexpr std::uint16_t end = 119;
inline constexpr std::uint16_t page_up = 116;
inline constexpr std::uint16_t page_down = 121;
inline constexpr std::uint16_t f1 = 122, f2 = 120, f3 = 99, f4 = 118, f5 = 96, f6 = 97;
inline constexpr std::uint16_t f7 = 98, f8 = 100, f9 = 101, f10 = 109, f11 = 103, f12 = 111;
}  // namespace vk

// The virtual key code at the position of an ANSI letter (a to z) or digit (0 to 9);
// 0xFFFF for any other character. The code of "a" is 0.
std::uint16_t ansi_code(char c);

}  // namespace tarvin::control
