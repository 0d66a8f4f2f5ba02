#include "control/capture/shot_encoder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "control/capture/mask.h"

namespace tarvin::control {

std::pair<std::uint32_t, std::uint32_t> shot_size(std::uint32_t w, std::uint32_t h) {
    if (w <= max_shot_width) return {w, h};
    const double scaled = std::round(static_cast<double>(h) * max_shot_width / w);
    const double limited = std::clamp(scaled, 1.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
    return {max_shot_width, static_cast<std::uint32_t>(limited)};
}

ShotEncoder::ShotEncoder() : two_cores_(std::thread::hardware_concurrency() > 1) {}

Result<Jpeg> ShotEncoder::encode(Image& frame, std::int32_t ox, std::int32_t oy, std::span<const Rect> windows) {
    paint_mask(frame, ox, oy, windows);
    // Plain names rather than a structured binding: lambdas below capture them.
    const auto size = shot_size(frame.width, frame.height);
    const std::uint32_t w = size.first, h = size.second;
    if (w == frame.width && h == frame.height) return finish(jpeg_.encode_rgbx(frame.rgba.data(), w, h, shot_quality), w, h);

    // The scaled rows are made in bands, taken in order by whichever thread is free: the helper
    // thread (with two cores) takes band after band, and this one encodes the rows in order,
    // taking the next free band itself whenever the rows it needs are not made yet.
    resizer_.prepare(frame, w, h, scaled_);
    const std::uint32_t bands = (h + band_rows - 1) / band_rows;
    made_.assign(bands, false);
    std::atomic<std::uint32_t> next{0};
    std::mutex mutex;  // guards made_
    std::condition_variable band_made;
    const auto take_band = [&](int lane) {
        const std::uint32_t k = next.fetch_add(1, std::memory_order_relaxed);
        if (k >= bands) return false;
        resizer_.resize_rows(frame, scaled_, k * band_rows, std::min(h, (k + 1) * band_rows), lane);
        {
            const std::lock_guard lock(mutex);
            made_[k] = true;
        }
        band_made.notify_all();
        return true;
    };
    const auto take_bands = [&take_band] {
        while (take_band(1)) {
        }
    };
    const HelperThread::Running helping = two_cores_ ? helper_.start(take_bands) : HelperThread::Running();
    const auto wait_for = [&](std::uint32_t rows) {
        const std::uint32_t needed = (rows - 1) / band_rows;
        // bool, not the vector's bit proxy, which would be read after the lock is let go.
        const auto is_made = [&]() -> bool {
            const std::lock_guard lock(mutex);
            return made_[needed];
        };
        while (!is_made())
            if (!take_band(0)) {  // every band is taken: the other thread is making this one
                std::unique_lock lock(mutex);
                band_made.wait(lock, [&]() -> bool { return made_[needed]; });
            }
    };
    return finish(jpeg_.encode_rgbx(scaled_.rgba.data(), w, h, shot_quality, wait_for), w, h);
}

Result<Jpeg> ShotEncoder::finish(Result<std::span<const std::uint8_t>> bytes, std::uint32_t w, std::uint32_t h) {
    if (!bytes) return bytes.failure();
    return Jpeg{*bytes, w, h};
}

}  // namespace tarvin::control
