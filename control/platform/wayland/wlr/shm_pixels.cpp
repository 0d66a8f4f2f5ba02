#include "control/platform/wayland/wlr/shm_pixels.h"

#include <wayland-client-protocol.h>

namespace tarvin::control::wlr {

std::optional<ShmOrder> shm_order(std::uint32_t format) {
    switch (format) {
        case WL_SHM_FORMAT_ARGB8888:
        case WL_SHM_FORMAT_XRGB8888: return ShmOrder::bgrx;
        case WL_SHM_FORMAT_ABGR8888:
        case WL_SHM_FORMAT_XBGR8888: return ShmOrder::rgbx;
        default: return std::nullopt;
    }
}

void shm_to_rgba(const std::uint8_t* pixels, std::uint32_t stride, ShmOrder order, bool flip, Image& into) {
    const std::uint32_t w = into.width, h = into.height;
    const int r = order == ShmOrder::bgrx ? 2 : 0, b = order == ShmOrder::bgrx ? 0 : 2;
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* src = pixels + std::size_t{flip ? h - 1 - y : y} * stride;
        std::uint8_t* dst = into.row(y);
        for (std::uint32_t x = 0; x < w; ++x) {
            dst[4 * x + 0] = src[4 * x + r];
            dst[4 * x + 1] = src[4 * x + 1];
            dst[4 * x + 2] = src[4 * x + b];
            dst[4 * x + 3] = 255;
        }
    }
}

}  // namespace tarvin::control::wlr
