#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "control/platform/input.h"
#include "control/platform/system_clock.h"
#include "control/platform/wayland/portal/portal_session.h"
#include "control/platform/wayland/portal/shared_cast.h"
#include "control/platform/x11/x_clipboard.h"

namespace tarvin::control::portal {

// Input through the remote desktop portal: the pointer by absolute motion on the cast
// monitor, buttons and discrete wheel steps, keys at fixed positions by Linux key code, and
// characters by keysym. The compositor drops keysyms that its keyboard layout lacks (Persian
// on a US layout), so a text with any such character is pasted instead, whole: the person's
// clipboard is copied (every form; nothing is pasted when it cannot be), the text goes on the
// clipboard marked secret and is handed out only once Ctrl+V is pressed, and the person's copy
// is put back a while after the window has read it (the clipboard does not change while the
// window takes the text in), unless the person copied something meanwhile.
// Which characters the layout has is read from XWayland's copy of the keymap.
//
// The session's first events are lost until the compositor's seat has the new devices, so
// the first synthesizer of a session taps Shift and waits, and the session's first motion is
// sent again and again until the cast shows it arrive (failing when the cast shows the
// pointer elsewhere): one point beside the pointer where the cast tells it, else the first
// motion an action asks for. Every later motion is checked too, so that a motion the desktop
// dropped fails the action instead of clicking in the wrong place.
class PortalInput final : public InputFactory {
public:
    PortalInput(std::shared_ptr<PortalSession> session, std::shared_ptr<SharedCast> cast,
                std::shared_ptr<x11::XClipboard> clipboard, std::string xdisplay)
        : session_(std::move(session)), cast_(std::move(cast)), clipboard_(std::move(clipboard)),
          xdisplay_(std::move(xdisplay)) {}

    // Fails unless a session with input runs.
    Result<std::unique_ptr<InputSynth>> create() override;

private:
    std::shared_ptr<PortalSession> session_;
    std::shared_ptr<SharedCast> cast_;
    std::shared_ptr<x11::XClipboard> clipboard_;
    std::string xdisplay_;
    std::mutex mutex_;
    std::string keys_warmed_;  // the session whose keyboard the seat has taken
    std::mutex pointer_mutex_;
    std::string pointer_warmed_;  // the session whose pointer was seen to arrive
    SystemClock clock_;
};

}  // namespace tarvin::control::portal
