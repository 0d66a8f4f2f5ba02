#include "control/platform/x11/pixel_format.h"

#include <X11/Xutil.h>

#include <bit>
#include <cstdint>
#include <cstring>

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

// The common layout of 24-bit TrueColor: pixel = R << 16 | G << 8 | B in host order.
void rows_bgrx(const XImage& image, Image& into) {
    for (std::uint32_t y = 0; y < into.height; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(image.data + std::size_t{y} * image.bytes_per_line);
        auto* dst = reinterpret_cast<std::uint32_t*>(into.row(y));
        for (std::uint32_t x = 0; x < into.width; ++x) {
            const std::uint32_t p = src[x];
            dst[x] = ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16) | 0xFF000000u;
        }
    }
}

}  // namespace

void to_rgba(const XImage& image, Image& into) {
    const Channel r = channel(image.red_mask), g = channel(image.green_mask), b = channel(image.blue_mask);
    const bool host_order = (image.byte_order == LSBFirst) == (std::endian::native == std::endian::little);
    if (image.bits_per_pixel == 32 && host_order && r.shift == 16 && g.shift == 8 && b.shift == 0 && r.bits == 8 &&
        g.bits == 8 && b.bits == 8)
        return rows_bgrx(image, into);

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
