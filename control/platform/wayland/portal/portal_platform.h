#pragma once
#include <memory>

#include "control/platform/platform.h"
#include "base/result.h"

namespace tarvin::control {

// Computer control on a Wayland desktop through xdg-desktop-portal (GNOME, KDE): capture by
// the remote desktop session's screen cast, input through that session, the pointer from the
// cast's cursor; XWayland ($DISPLAY), where the app's own windows live, for the Escape key
// while one of its windows has the keyboard, the front window and hit-testing of XWayland
// windows, and the clipboard; AT-SPI for focus and elements.
//
// Nothing is granted at first: `permissions->request` shows the desktop's dialog, and the
// session then lasts until the process ends or the person stops sharing. Fails when there is
// no session bus, no remote desktop portal or no XWayland. Every part may be used from any
// thread; the returned Platform must outlive every user of its parts.
Result<std::unique_ptr<Platform>> make_portal_platform();

}  // namespace tarvin::control
