#pragma once
#include <memory>

#include "control/platform/platform.h"
#include "base/result.h"

namespace tarvin::control {

// Computer control on a wlroots compositor (sway and others), through $WAYLAND_DISPLAY:
// capture by screen copy, input by one virtual pointer and one virtual keyboard with a map of
// its own, focus by AT-SPI, the front window by foreign toplevels and the person's activity by
// idle notices. Fails with a text naming what the compositor lacks when it offers no screen
// copy, virtual pointer or virtual keyboard. Every part may be called from any thread; they
// share one connection under one lock.
Result<std::unique_ptr<Platform>> make_wlr_platform();

}  // namespace tarvin::control
