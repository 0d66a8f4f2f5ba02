#pragma once
#include <memory>
#include <mutex>

#include "control/platform/accessibility.h"
#include "control/platform/x11/x11_accessibility.h"
#include "control/platform/x11/x11_connection.h"

namespace tarvin::control::portal {

// AT-SPI gives focus, role, name and the password state on a Wayland desktop as on X11, but
// the screen extents of native Wayland windows are relative to the window, and no app may
// learn where such a window lies or which one is in front. So the element under a point and
// the front window are read only for XWayland windows: a point is inspected only when the
// window under it is the active XWayland window (a native window above it would otherwise
// go unseen); elsewhere the answer is empty and the runner falls back on its own rules.
class PortalAccessibility final : public Accessibility {
public:
    PortalAccessibility(std::unique_ptr<x11::Connection> conn, std::unique_ptr<x11::X11Accessibility> xwayland)
        : conn_(std::move(conn)), xwayland_(std::move(xwayland)) {}

    Focus focus() override { return xwayland_->focus(); }
    Element element_at(Point at) override;
    std::optional<std::int64_t> front() override { return xwayland_->front(); }
    void restore(std::int64_t pid) override { xwayland_->restore(pid); }
    // AT-SPI names the focused element of a native window too: with no active XWayland window
    // the search runs over every application for the one whose window is active.
    std::optional<InputTarget> focus_target() override { return xwayland_->focus_target(); }

private:
    std::mutex mutex_;  // guards conn_
    std::unique_ptr<x11::Connection> conn_;
    std::unique_ptr<x11::X11Accessibility> xwayland_;
};

}  // namespace tarvin::control::portal
