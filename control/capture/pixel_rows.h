#pragma once
#include <cstdint>

namespace tarvin::control {

// Turns one row of `n` pixels of four bytes each, in memory order blue, green, red, unused (the
// order of X's 24-bit TrueColor read least significant byte first and of wl_shm's XRGB8888 and
// ARGB8888), into opaque RGBA. Rows must not overlap.
void bgrx_row_to_rgba(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t n);

// The same for memory order red, green, blue, unused (wl_shm's XBGR8888 and ABGR8888).
void rgbx_row_to_rgba(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t n);

}  // namespace tarvin::control
