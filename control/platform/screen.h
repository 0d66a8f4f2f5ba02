#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "control/geo.h"
#include "control/image.h"
#include "base/result.h"

namespace tarvin::control {

// One display as the system lists it.
struct Display {
    std::uint64_t id = 0;  // the platform's handle; only passed back to capture()
    bool main = false;     // the primary display (the one holding the screen origin)
    Rect bounds;           // position and size in global screen points
};

// The display that captures take, and on which a task's own windows go: the first main one,
// else the first listed. The list must not be empty.
inline const Display& main_display(const std::vector<Display>& displays) {
    const auto main = std::find_if(displays.begin(), displays.end(), [](const Display& d) { return d.main; });
    return main != displays.end() ? *main : displays.front();
}

// Reads the displays and their pixels.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // Every display in the system's order.
    virtual Result<std::vector<Display>> displays() = 0;

    // Captures the whole display as RGBA at its native pixel resolution into `into`,
    // reshaping it (which reuses its storage when the size is unchanged).
    virtual Result<void> capture(const Display& display, Image& into) = 0;

    // Whether the app's own window rectangles come in global screen points rather than in
    // physical pixels: true where the app's windows live in a compositor's logical space
    // (XWayland), so that masking scales them by the display's pixel scale.
    virtual bool window_rects_in_points() const { return false; }
};

}  // namespace tarvin::control
