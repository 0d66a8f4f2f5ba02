#include "control/platform/wayland/portal/portal_screen.h"

namespace tarvin::control::portal {

Result<std::vector<Display>> PortalScreen::displays() {
    const auto stream = session_->stream();
    if (!stream)
        return fail(ErrorKind::unavailable, "the screen is not shared yet: the desktop's dialog has not been answered");
    return std::vector<Display>{{stream->node, true, stream->logical}};
}

Result<void> PortalScreen::capture(const Display&, Image& into) { return cast_->frame(into); }

}  // namespace tarvin::control::portal
