#pragma once
#include <optional>
#include <vector>

#include "control/sway/sway_tree.h"

namespace tarvin::control::wlr {

// The windows sway shows now, tiled before floating ones (bottom to top), asked over its IPC
// socket; nothing where the compositor is not sway, does not answer within a moment or
// answers no tree. Other wlroots compositors tell no client where windows lie.
std::optional<std::vector<ShownWindow>> sway_windows();

}  // namespace tarvin::control::wlr
