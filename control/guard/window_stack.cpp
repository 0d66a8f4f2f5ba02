/*
 * Computes what shows of a window in a stack by cutting each higher frame out of what is left of
 * its frame. subtract works on 64-bit edges and narrows the pieces back to 32 bits, which fits
 * because every piece lies inside the rectangle it was cut from.
 */
#include "control/guard/window_stack.h"

#include <algorithm>

namespace tarvin::control {

namespace {

// Edges in 64 bits: frames near the ends of the 32-bit range must not wrap.
struct Edges {
    std::int64_t left, top, right, bottom;
};

Edges edges(const Rect& r) { return {r.x, r.y, std::int64_t{r.x} + r.w, std::int64_t{r.y} + r.h}; }

void add(std::vector<Rect>& out, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    if (right > left && bottom > top)
        out.push_back({static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)});
}

}  // namespace

std::vector<Rect> subtract(const Rect& r, const Rect& cut) {
    const Edges a = edges(r), c = edges(cut);
    std::vector<Rect> out;
    // An empty r yields nothing; a cut that misses r, or is itself empty, leaves r whole.
    if (a.right <= a.left || a.bottom <= a.top) return out;
    if (c.right <= a.left || c.left >= a.right || c.bottom <= a.top || c.top >= a.bottom || c.right <= c.left ||
        c.bottom <= c.top) {
        out.push_back(r);
        return out;
    }
    // Example: r = (0,0,10,10) and cut = (3,4,2,2) give full-width bands over rows 0-4 and 6-10,
    // then columns 0-3 and 5-10 between rows 4 and 6. A cut reaching past a side of r makes that
    // side's piece empty, and add drops it.
    const std::int64_t top = std::max(a.top, c.top), bottom = std::min(a.bottom, c.bottom);
    add(out, a.left, a.top, a.right, top);
    add(out, a.left, bottom, a.right, a.bottom);
    add(out, a.left, top, std::max(a.left, c.left), bottom);
    add(out, std::min(a.right, c.right), top, a.right, bottom);
    return out;
}

std::vector<Rect> visible_parts(std::span<const Rect> bottom_to_top, std::size_t i) {
    // `i` must index the span; the loop stops early once nothing is left to cut.
    std::vector<Rect> parts = {bottom_to_top[i]};
    for (std::size_t above = i + 1; above < bottom_to_top.size() && !parts.empty(); ++above) {
        std::vector<Rect> next;
        for (const Rect& p : parts)
            for (const Rect& q : subtract(p, bottom_to_top[above])) next.push_back(q);
        parts = std::move(next);
    }
    return parts;
}

}  // namespace tarvin::control
