#include "control/platform/wayland/wlr/shm_pixels.h"

#include <wayland-client-protocol.h>

#include "control/capture/pixel_rows.h"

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
    const std::uint32_t h = into.height;
    const auto row = order == ShmOrder::bgrx ? bgrx_row_to_rgba : rgbx_row_to_rgba;
    for (std::uint32_t y = 0; y < h; ++y)
        row(pixels + std::size_t{flip ? h - 1 - y : y} * stride, into.row(y), into.width);
}

}  // namespace tarvin::control::wlr
