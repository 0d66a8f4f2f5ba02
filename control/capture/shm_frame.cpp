/*
 * Computes the byte size of a shared-memory screen copy from its width, height and row stride,
 * refusing empty frames, rows too short for 4-byte pixels, and sizes above the signed 32-bit
 * limit.
 */
#include "control/capture/shm_frame.h"

#include <limits>
#include <string>

namespace tarvin::control {

Result<std::size_t> shm_frame_bytes(std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    constexpr std::uint64_t limit = std::numeric_limits<std::int32_t>::max();
    if (width == 0 || height == 0) return fail(ErrorKind::unavailable, "the compositor offers an empty screen copy");
    // Widened to 64 bits so that width * 4 cannot wrap for any 32-bit width.
    if (std::uint64_t{stride} < std::uint64_t{width} * 4)
        return fail(ErrorKind::unavailable, "the compositor's screen copy has rows shorter than its width (" +
                                                std::to_string(stride) + " bytes for " + std::to_string(width) +
                                                " pixels)");
    // For example, a stride of 7680 and a height of 2160 give 16,588,800 bytes, well under the
    // limit.
    const std::uint64_t bytes = std::uint64_t{stride} * height;
    if (width > limit || height > limit || stride > limit || bytes > limit)
        return fail(ErrorKind::unavailable, "the screen is too large to copy (" + std::to_string(bytes) + " bytes)");
    return static_cast<std::size_t>(bytes);
}

}  // namespace tarvin::control
