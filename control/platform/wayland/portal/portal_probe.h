#pragma once
#include <memory>

#include "control/platform/activity_probe.h"
#include "control/platform/wayland/portal/shared_cast.h"

namespace tarvin::control::portal {

// The pointer from the cursor position that the screen cast carries. A Wayland desktop shows
// no app the keyboard's state and sends it no input events; `escape` (may be null) reads the
// key where XWayland can see it, which is while one of its windows has the keyboard. The
// watcher samples this state (control/activity/sampling_probe.h).
class PortalInputState final : public InputState {
public:
    PortalInputState(std::shared_ptr<SharedCast> cast, std::unique_ptr<InputState> escape)
        : cast_(std::move(cast)), escape_(std::move(escape)) {}

    bool escape_down() override { return escape_ && escape_->escape_down(); }
    std::optional<PointF> pointer() override { return cast_->cursor(); }

private:
    std::shared_ptr<SharedCast> cast_;
    std::unique_ptr<InputState> escape_;
};

}  // namespace tarvin::control::portal
