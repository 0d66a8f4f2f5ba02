#pragma once
#include <span>

#include "control/geo.h"
#include "control/platform/accessibility.h"
#include "control/platform/screen.h"
#include "control/records.h"
#include "base/result.h"

namespace tarvin::control {

struct Grabbed {
    Shot shot;
    Geo geo;
};

// Captures the main display (the first listed when none says it is main), paints the
// app's own windows over it (outer frames in physical pixels of the desktop), and
// encodes it as a shot with the focus facts, which are read on a thread of their own
// while the picture is encoded. Blocks; reuses one set of frame buffers for the whole
// process, so overlapping calls run one after the other.
Result<Grabbed> grab(ScreenSource& screen, Accessibility& access, std::span<const Rect> windows);

}  // namespace tarvin::control
