/*
 * Picks the main display (or the first listed), captures it into a frame buffer shared by the
 * whole process, and passes the frame, the display origin and the window rectangles to a shared
 * encoder. The result is a base64 JPEG with its size, the focus facts and the display bounds. The
 * focus query starts before the capture, so it runs alongside the capture and encode. Its result
 * is collected only after the encode succeeds.
 */
#include "control/capture/grab.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <system_error>
#include <vector>

#include "control/capture/shot_encoder.h"
#include "base/base64.h"

namespace tarvin::control {

namespace {

struct Buffers {
    std::mutex mutex;
    Image frame;
    ShotEncoder encoder;
};

// Built on first use and shared by every call. The mutex taken in grab keeps two callers from
// using the frame and encoder at once.
Buffers& buffers() {
    static Buffers b;
    return b;
}

}  // namespace

Result<Grabbed> grab(ScreenSource& screen, Accessibility& access, std::span<const Rect> windows) {
    auto displays = screen.displays();
    if (!displays) return displays.failure();
    if (displays->empty()) return fail(ErrorKind::unavailable, "صفحه‌نمایشی پیدا نشد");
    const auto main = std::find_if(displays->begin(), displays->end(), [](const Display& d) { return d.main; });
    const Display& display = main != displays->end() ? *main : displays->front();
    const Rect& bounds = display.bounds;

    Buffers& b = buffers();
    std::lock_guard lock(b.mutex);
    // The focus query mostly waits for other processes to answer: it runs beside the screen
    // read and the image work.
    std::future<Focus> focus;
    try {
        focus = std::async(std::launch::async, [&access] { return access.focus(); });
    } catch (const std::system_error&) {
        // std::async throws system_error when it cannot start a thread. The deferred task then
        // runs the query inside focus.get(), after the encode.
        focus = std::async(std::launch::deferred, [&access] { return access.focus(); });
    }
    if (auto captured = screen.capture(display, b.frame); !captured) return captured.failure();

    // One scale for both axes, taken from the width.
    const double s = static_cast<double>(b.frame.width) / (bounds.w == 0 ? 1.0 : static_cast<double>(bounds.w));
    std::vector<Rect> scaled;
    if (screen.window_rects_in_points()) {
        for (const Rect& r : windows)
            scaled.push_back({to_i32(r.x * s), to_i32(r.y * s), to_i32(r.w * s), to_i32(r.h * s)});
        // The span now views scaled, which lives until grab returns, so it stays valid through the
        // encode.
        windows = scaled;
    }
    auto jpeg = b.encoder.encode(b.frame, to_i32(bounds.x * s), to_i32(bounds.y * s), windows);
    if (!jpeg) return jpeg.failure();  // the future waits for the query as it goes

    Grabbed g;
    g.shot.focus = focus.get();

    g.shot.jpeg = base64_encode(jpeg->bytes);
    g.shot.width = jpeg->width;
    g.shot.height = jpeg->height;
    // Pairs the encoded picture's size with the display's position and size.
    g.geo = {jpeg->width, jpeg->height, bounds.x, bounds.y, static_cast<std::uint32_t>(bounds.w),
             static_cast<std::uint32_t>(bounds.h)};
    return g;
}

}  // namespace tarvin::control
