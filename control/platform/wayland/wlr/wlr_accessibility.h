#pragma once
#include <memory>

#include "control/platform/accessibility.h"
#include "control/platform/wayland/wlr/wlr_session.h"
#include "control/platform/x11/atspi_bus.h"

namespace tarvin::control::wlr {

// Focus and the front window on a wlroots compositor. AT-SPI names the active window's
// application and title and tells a focused password field; where an application has no
// accessibility, the foreign toplevel list gives its identifier and title. The front window is
// a toplevel of that list: `front` answers its identifier of this layer (not a process id) and
// `restore` activates it. Without the list both do nothing. `element_at` answers an empty
// element: the compositor tells no client where a window lies, and AT-SPI positions of native
// Wayland windows are relative to the window.
class WlrAccessibility final : public Accessibility {
public:
    explicit WlrAccessibility(std::shared_ptr<Session> session);

    Focus focus() override;
    Element element_at(Point) override { return {}; }
    std::optional<std::int64_t> front() override;
    void restore(std::int64_t id) override;

private:
    std::shared_ptr<Session> session_;
    x11::AtspiBus atspi_;
};

}  // namespace tarvin::control::wlr
