#pragma once
#include <memory>

#include "control/platform/activity_probe.h"
#include "control/platform/wayland/portal/shared_cast.h"

namespace tarvin::control::portal {

// The pointer from the cursor position that the screen cast carries. A Wayland desktop shows
// no app the keyboard's state; `escape` (may be null) reads it where XWayland can see it,
// which is while one of its windows has the keyboard.
class PortalProbe final : public ActivityProbe {
public:
    PortalProbe(std::shared_ptr<SharedCast> cast, std::unique_ptr<ActivityProbe> escape)
        : cast_(std::move(cast)), escape_(std::move(escape)) {}

    bool escape_down() override { return escape_ && escape_->escape_down(); }
    std::optional<PointF> pointer() override { return cast_->cursor(); }

private:
    std::shared_ptr<SharedCast> cast_;
    std::unique_ptr<ActivityProbe> escape_;
};

}  // namespace tarvin::control::portal
