/*
 * Masks the given window rectangles in a captured frame, shrinks it to at most max_shot_width wide
 * with the aspect kept, and encodes the result as JPEG.
 */
#include "control/shot_encoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "control/mask.h"

namespace tarvin::control {

std::pair<std::uint32_t, std::uint32_t> shot_size(std::uint32_t w, std::uint32_t h) {
    if (w <= max_shot_width) return {w, h};
    // Height scales with width and is rounded: twice max_shot_width by 1441 becomes max_shot_width
    // by round(720.5) = 721; the clamp keeps at least one row.
    const double scaled = std::round(static_cast<double>(h) * max_shot_width / w);
    const double limited = std::clamp(scaled, 1.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
    return {max_shot_width, static_cast<std::uint32_t>(limited)};
}

Result<Jpeg> ShotEncoder::encode(Image& frame, std::int32_t ox, std::int32_t oy, std::span<const Rect> windows) {
    paint_mask(frame, ox, oy, windows);
    const auto [w, h] = shot_size(frame.width, frame.height);
    const Image* picture = &frame;
    if (w != frame.width || h != frame.height) {
        resizer_.resize(frame, w, h, scaled_);
        picture = &scaled_;
    }
    auto bytes = jpeg_.encode_rgbx(picture->rgba.data(), w, h, shot_quality);
    if (!bytes) return Error{bytes.error()};
    return Jpeg{*bytes, w, h};
}

}  // namespace tarvin::control
