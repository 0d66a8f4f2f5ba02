#pragma once
#include <cstdint>
#include <span>

#include "control/geo.h"
#include "control/image.h"

namespace tarvin::control {

// The colour that covers the app's own windows in a capture: #18181C, opaque.
inline constexpr std::uint8_t mask_rgba[4] = {0x18, 0x18, 0x1C, 0xFF};

// Paints every window rectangle (physical pixels of the desktop) over the image of a
// display whose top-left pixel lies at (ox, oy); only where it overlaps the image.
void paint_mask(Image& img, std::int32_t ox, std::int32_t oy, std::span<const Rect> windows);

}  // namespace tarvin::control
