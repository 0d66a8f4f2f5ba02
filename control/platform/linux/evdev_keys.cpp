/*
 * Maps portable key codes to X keycodes through a fixed table of Linux input codes, shifting each
 * by 8 on the way out; unknown codes answer nothing.
 */
#include "control/platform/linux/evdev_keys.h"

#include <array>
#include <utility>

#include "control/platform/key.h"

namespace tarvin::control::linux_shared {

namespace {

// X keycodes are Linux input codes plus 8: KEY_ENTER 28 gives 36, the same value as keycode_return
// in the header. The narrowing to uint8_t holds for this table, whose largest code, 125, gives
// 133.
constexpr std::uint8_t evdev(int linux_key) { return static_cast<std::uint8_t>(linux_key + 8); }

// Portable code -> Linux KEY_* code.
constexpr std::pair<std::uint16_t, int> table[] = {
    // named keys
    {vk::command, 125},  // KEY_LEFTMETA (Super)
    {vk::control, 29},   // KEY_LEFTCTRL
    {vk::option, 56},    // KEY_LEFTALT
    {vk::shift, 42},     // KEY_LEFTSHIFT
    {vk::return_, 28},   // KEY_ENTER
    {vk::tab, 15},
    {vk::escape, 1},
    {vk::space, 57},
    {vk::backspace, 14},
    {vk::forward_delete, 111},
    {vk::up, 103},
    {vk::down, 108},
    {vk::left, 105},
    {vk::right, 106},
    {vk::home, 102},
    {vk::end, 107},
    {vk::page_up, 104},
    {vk::page_down, 109},
    {vk::f1, 59}, {vk::f2, 60}, {vk::f3, 61}, {vk::f4, 62}, {vk::f5, 63}, {vk::f6, 64},
    {vk::f7, 65}, {vk::f8, 66}, {vk::f9, 67}, {vk::f10, 68}, {vk::f11, 87}, {vk::f12, 88},
    // ANSI letters, by the macOS codes of their positions
    {0, 30},  {1, 31},  {2, 32},  {3, 33},  {4, 35},  {5, 34},  {6, 44},  {7, 45},  {8, 46},
    {9, 47},  {11, 48}, {12, 16}, {13, 17}, {14, 18}, {15, 19}, {16, 21}, {17, 20}, {31, 24},
    {32, 22}, {34, 23}, {35, 25}, {37, 38}, {38, 36}, {40, 37}, {45, 49}, {46, 50},
    // ANSI digits 1 2 3 4 6 5 9 7 8 0
    {18, 2},  {19, 3},  {20, 4},  {21, 5},  {22, 7},  {23, 6},  {25, 10}, {26, 8},  {28, 9},
    {29, 11},
};

}  // namespace

// A linear scan over a table of about seventy entries, where the first matching portable code
// wins. A code with no entry falls through to nullopt, and callers then have no key to press.
std::optional<std::uint8_t> evdev_keycode(std::uint16_t virtual_code) {
    for (const auto& [code, linux_key] : table)
        if (code == virtual_code) return evdev(linux_key);
    return std::nullopt;
}

}  // namespace tarvin::control::linux_shared
