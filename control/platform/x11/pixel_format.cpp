#include "control/platform/x11/pixel_format.h"

#include <X11/Xutil.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "control/capture/pixel_rows.h"

namespace tarvin::control::x11 {

namespace {

struct Channel {
    int shift = 0;  // of the lowest bit
    int bits = 0;
};

Channel channel(unsigned long mask) {
    if (mask == 0) return {};
    return {std::countr_zero(mask), std::popcount(mask)};
}

std::uint8_t scale(unsigned long pixel, Channel c) {
    if (c.bits == 0) return 0;
    const unsigned long v = (pixel >> c.shift) & ((1ul << c.bits) - 1);
    if (c.bits >= 8) return static_cast<std::uint8_t>(v >> (c.bits - 8));
    return static_cast<std::uint8_t>(v * 255 / ((1ul << c.bits) - 1));
}

}  // namespace

void to_rgba(const XImage& image, Image& into) {
    const Channel r = channel(image.red_mask), g = channel(image.green_mask), b = channel(image.blue_mask);
    // The common layout of 24-bit TrueColor: blue, green, red, unused in memory.
    if (image.bits_per_pixel == 32 && image.byte_order == LSBFirst && r.shift == 16 && g.shift == 8 && b.shift == 0 &&
        r.bits == 8 && g.bits == 8 && b.bits == 8) {
        for (std::uint32_t y = 0; y < into.height; ++y)
            bgrx_row_to_rgba(reinterpret_cast<const std::uint8_t*>(image.data) + std::size_t{y} * image.bytes_per_line,
                             into.row(y), into.width);
        return;
    }

    XImage& im = const_cast<XImage&>(image);  // XGetPixel takes a non-const image but only reads
    for (std::uint32_t y = 0; y < into.height; ++y) {
        std::uint8_t* out = into.row(y);
        for (std::uint32_t x = 0; x < into.width; ++x, out += 4) {
            const unsigned long p = XGetPixel(&im, static_cast<int>(x), static_cast<int>(y));
            out[0] = scale(p, r);
            out[1] = scale(p, g);
            out[2] = scale(p, b);
            out[3] = 0xFF;
        }
    }
}

}  // namespace tarvin::control::x11
