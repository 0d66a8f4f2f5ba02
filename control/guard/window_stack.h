#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "control/geo.h"

namespace tarvin::control {

// The parts of `r` outside `cut`: up to four rectangles (the bands above and below the cut,
// then the pieces left and right of it), none empty.
std::vector<Rect> subtract(const Rect& r, const Rect& cut);

// What shows of window `i` of a stack listed bottom to top: its frame less every frame above it.
std::vector<Rect> visible_parts(std::span<const Rect> bottom_to_top, std::size_t i);

}  // namespace tarvin::control
