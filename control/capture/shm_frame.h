#pragma once
#include <cstddef>
#include <cstdint>

#include "base/result.h"

namespace tarvin::control {

// The bytes of a frame of 4-byte pixels that a compositor announces for a shared-memory copy:
// refused when a row's stride cannot hold its pixels, or when the frame does not fit the
// 32-bit sizes of a shared-memory pool and buffer.
Result<std::size_t> shm_frame_bytes(std::uint32_t width, std::uint32_t height, std::uint32_t stride);

}  // namespace tarvin::control
