#pragma once
#include <cstdint>
#include <optional>

#include "control/image.h"

namespace tarvin::control::wlr {

// The byte orders of the shared-memory formats compositors copy frames in.
enum class ShmOrder { bgrx, rgbx };

// The byte order of a wl_shm format code; nothing for formats this layer cannot read.
std::optional<ShmOrder> shm_order(std::uint32_t format);

// Copies a frame of `stride` bytes per row into `into` (already shaped), as opaque RGBA;
// `flip` reads the rows bottom up.
void shm_to_rgba(const std::uint8_t* pixels, std::uint32_t stride, ShmOrder order, bool flip, Image& into);

}  // namespace tarvin::control::wlr
