#pragma once
#include <memory>

#include "control/platform/screen.h"
#include "control/platform/wayland/wlr/wlr_session.h"

namespace tarvin::control::wlr {

class ShmBuffer;

// The compositor's outputs and their pixels, copied by screen copy into a shared-memory buffer
// kept between captures. A display's bounds are its logical rectangle (global screen points are
// the compositor's logical coordinates); its image has the output's pixels, so a scaled output
// gives a larger image than its bounds. The output holding the origin is the main display.
class WlrScreen final : public ScreenSource {
public:
    explicit WlrScreen(std::shared_ptr<Session> session);
    ~WlrScreen() override;

    Result<std::vector<Display>> displays() override;
    Result<void> capture(const Display& display, Image& into) override;
    // The app's windows live on XWayland, whose coordinates are the compositor's logical ones.
    bool window_rects_in_points() const override { return true; }

private:
    std::shared_ptr<Session> session_;
    std::unique_ptr<ShmBuffer> buffer_;  // under the session's lock
};

}  // namespace tarvin::control::wlr
