#include "control/capture/pixel_rows.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace tarvin::control {

namespace {

// Whole pixels as words, which the compiler turns into vector shuffles (a screen is some 20 MB
// a capture); a byte at a time it does not.
template <std::uint32_t (*Swap)(std::uint32_t)>
void words(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::uint32_t n) {
    for (std::uint32_t x = 0; x < n; ++x) {
        std::uint32_t p;
        std::memcpy(&p, src + std::size_t{x} * 4, 4);
        p = Swap(p) | 0xFF000000u;
        std::memcpy(dst + std::size_t{x} * 4, &p, 4);
    }
}

constexpr std::uint32_t swap_red_blue(std::uint32_t p) { return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16); }
constexpr std::uint32_t keep(std::uint32_t p) { return p; }

void bytes(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t n, int r, int b) {
    for (std::uint32_t x = 0; x < n; ++x, src += 4, dst += 4) {
        dst[0] = src[r];
        dst[1] = src[1];
        dst[2] = src[b];
        dst[3] = 255;
    }
}

}  // namespace

void bgrx_row_to_rgba(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t n) {
    if constexpr (std::endian::native == std::endian::little) words<swap_red_blue>(src, dst, n);
    else bytes(src, dst, n, 2, 0);
}

void rgbx_row_to_rgba(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t n) {
    if constexpr (std::endian::native == std::endian::little) words<keep>(src, dst, n);
    else bytes(src, dst, n, 0, 2);
}

}  // namespace tarvin::control
