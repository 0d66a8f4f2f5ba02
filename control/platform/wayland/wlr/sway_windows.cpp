#include "control/platform/wayland/wlr/sway_windows.h"

#include "control/platform/wayland/wlr/sway_ipc.h"
#include "control/sway/sway_message.h"

namespace tarvin::control::wlr {

std::optional<std::vector<ShownWindow>> sway_windows() {
    const auto body = sway_ask(sway_type::get_tree, "");
    if (!body) return std::nullopt;
    return parse_sway_tree(*body);
}

}  // namespace tarvin::control::wlr
