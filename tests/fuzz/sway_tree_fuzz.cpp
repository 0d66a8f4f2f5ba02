// Sway's window tree as any peer on its socket might send it: the parse never fails other
// than by answering nothing, every window it lists is whole, tiled ones come before floating
// ones, and a hit test lands only in a window that holds the point.
#include <algorithm>

#include "control/sway/sway_tree.h"
#include "tests/fuzz/check.h"

using namespace tarvin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto windows = control::parse_sway_tree(fuzz::text_of(data, size));
    if (!windows) return 0;
    fuzz::check(std::is_partitioned(windows->begin(), windows->end(),
                                    [](const control::ShownWindow& w) { return !w.floating; }),
                "tiled windows before floating ones");
    for (const control::ShownWindow& w : *windows) {
        const control::Point p{w.content.x, w.content.y};
        const auto hit = control::window_at(*windows, p);
        const bool holds_point = w.content.w > 0 && w.content.h > 0 &&
                                 std::int64_t{w.content.x} + w.content.w > w.content.x &&
                                 std::int64_t{w.content.y} + w.content.h > w.content.y;
        if (holds_point) fuzz::check(hit.has_value(), "a window's own corner hits a window");
        if (hit) {
            const auto& c = hit->content;
            fuzz::check(p.x >= c.x && p.y >= c.y && std::int64_t{p.x} < std::int64_t{c.x} + c.w &&
                            std::int64_t{p.y} < std::int64_t{c.y} + c.h,
                        "the window hit holds the point");
        }
        fuzz::check(control::placed_as_asked(w, w.frame) == (w.floating && w.sticky), "placement reads the tree");
    }
    return 0;
}
