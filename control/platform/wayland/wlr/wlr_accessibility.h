#pragma once
#include <memory>

#include "control/platform/accessibility.h"
#include "control/platform/wayland/wlr/sway_windows.h"
#include "control/platform/wayland/wlr/wlr_session.h"
#include "control/platform/linux/atspi_bus.h"
#include "control/platform/linux/focus_tracker.h"

namespace tarvin::control::wlr {

// Focus and the front window on a wlroots compositor. AT-SPI names the active window's
// application and title and tells a focused password field; where an application has no
// accessibility, the foreign toplevel list gives its identifier and title. The front window is
// a toplevel of that list: `front` answers its identifier of this layer (not a process id) and
// `restore` activates it. Without the list both do nothing. `element_at` needs to know where
// the window under the point lies, since AT-SPI positions of native Wayland windows are relative
// to the window: sway tells it through its window tree; elsewhere it answers an empty element.
// The guard's questions read sway's tree too (which window lies where, its app id or class, what
// shows); elsewhere the window under a point is taken for the focused one and no window is
// listed for masking.
class WlrAccessibility final : public Accessibility {
public:
    explicit WlrAccessibility(std::shared_ptr<Session> session);

    Focus focus() override;
    Element element_at(Point at) override;
    std::optional<std::int64_t> front() override;
    void restore(std::int64_t id) override;
    std::optional<InputTarget> focus_target() override;
    std::optional<InputTarget> target_at(Point at) override;
    std::optional<std::vector<StackedWindow>> shown_windows() override;

private:
    Element element_in(const ShownWindow& shown, Point at);

    std::shared_ptr<Session> session_;
    linux_shared::AtspiBus atspi_;
    linux_shared::FocusTracker tracker_;
};

}  // namespace tarvin::control::wlr
