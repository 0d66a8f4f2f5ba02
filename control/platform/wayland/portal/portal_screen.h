#pragma once
#include <memory>

#include "control/platform/screen.h"
#include "control/platform/wayland/portal/shared_cast.h"

namespace tarvin::control::portal {

// The shared monitor as the one display: its bounds in the compositor's logical coordinates
// (the screen points of this platform), its pixels from the screen cast at the monitor's own
// resolution. The app's windows live on XWayland, in logical coordinates too.
class PortalScreen final : public ScreenSource {
public:
    PortalScreen(std::shared_ptr<PortalSession> session, std::shared_ptr<SharedCast> cast)
        : session_(std::move(session)), cast_(std::move(cast)) {}

    Result<std::vector<Display>> displays() override;
    Result<void> capture(const Display& display, Image& into) override;
    bool window_rects_in_points() const override { return true; }

private:
    std::shared_ptr<PortalSession> session_;
    std::shared_ptr<SharedCast> cast_;
};

}  // namespace tarvin::control::portal
