#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "control/geo.h"
#include "control/capture/helper_thread.h"
#include "control/image.h"
#include "control/capture/jpeg.h"
#include "control/capture/resize.h"
#include "base/result.h"

namespace tarvin::control {

inline constexpr std::uint32_t max_shot_width = 1280;
inline constexpr int shot_quality = 72;

// The picture size for a display image of w x h pixels: 1280 wide when wider, the height
// scaled to match (rounded half away from zero, at least 1); otherwise unchanged.
std::pair<std::uint32_t, std::uint32_t> shot_size(std::uint32_t w, std::uint32_t h);

struct Jpeg {
    std::span<const std::uint8_t> bytes;  // valid until the encoder's next picture
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Turns a display image into the JPEG of a shot, on a helper thread as well where there are
// two cores. Keeps its picture buffers between pictures, so a capture allocates none of them
// once the sizes are known. Not for two threads at once.
class ShotEncoder {
public:
    ShotEncoder();

    // Paints the app's windows (physical pixels of the desktop) over `frame`, whose top-left
    // pixel lies at (ox, oy), scales it down to at most 1280 wide with the triangle filter,
    // drops alpha and encodes it at quality 72. `frame` is painted on.
    Result<Jpeg> encode(Image& frame, std::int32_t ox, std::int32_t oy, std::span<const Rect> windows);

private:
    static Result<Jpeg> finish(Result<std::span<const std::uint8_t>> bytes, std::uint32_t w, std::uint32_t h);

    // Rows scaled at a time: one row of the encoder's 16 x 16 blocks.
    static constexpr std::uint32_t band_rows = 16;

    bool two_cores_;
    std::vector<bool> made_;  // per band of the scaled picture: made yet

    Resizer resizer_;
    Image scaled_;
    JpegEncoder jpeg_;
    HelperThread helper_;  // last: it ends before the buffers its job uses
};

}  // namespace tarvin::control
