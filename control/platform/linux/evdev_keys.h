#pragma once
#include <cstdint>
#include <optional>

namespace tarvin::control::linux_shared {

// The X keycode of the key at a fixed position, given by its portable (macOS virtual) key
// code: the named keys and the US ANSI letter and digit positions. X servers with the evdev
// or libinput driver, and Xvfb, number keys as Linux input codes plus 8, whatever the layout,
// so the same physical key is pressed under any layout. Nothing for codes without a key here.
std::optional<std::uint8_t> evdev_keycode(std::uint16_t virtual_code);

// Keycodes that this layer presses on its own.
inline constexpr std::uint8_t keycode_shift = 50;   // KEY_LEFTSHIFT
inline constexpr std::uint8_t keycode_escape = 9;   // KEY_ESC
inline constexpr std::uint8_t keycode_return = 36;  // KEY_ENTER
inline constexpr std::uint8_t keycode_tab = 23;     // KEY_TAB

}  // namespace tarvin::control::linux_shared
