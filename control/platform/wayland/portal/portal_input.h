#pragma once
#include <memory>
#include <string>

#include "control/platform/input.h"
#include "control/platform/wayland/portal/portal_session.h"
#include "control/platform/wayland/portal/x_clipboard.h"

namespace tarvin::control::portal {

// Input through the remote desktop portal: the pointer by absolute motion on the cast
// monitor, buttons and discrete wheel steps, keys at fixed positions by Linux key code, and
// characters by keysym. The compositor drops keysyms that its keyboard layout lacks (Persian
// on a US layout), so a text with any such character is pasted instead: it goes on the
// clipboard, Ctrl+V is pressed, and the person's clipboard text is put back once the window
// has read it. Which characters the layout has is read from XWayland's copy of the keymap.
//
// The session's first events are lost until the compositor's seat has the new device, so
// the first synthesizer of a session sends a harmless warm-up and waits for it.
class PortalInput final : public InputFactory {
public:
    PortalInput(std::shared_ptr<PortalSession> session, std::shared_ptr<XClipboard> clipboard, std::string xdisplay)
        : session_(std::move(session)), clipboard_(std::move(clipboard)), xdisplay_(std::move(xdisplay)) {}

    // Fails unless a session with input runs.
    Result<std::unique_ptr<InputSynth>> create() override;

private:
    std::shared_ptr<PortalSession> session_;
    std::shared_ptr<XClipboard> clipboard_;
    std::string xdisplay_;
    std::mutex mutex_;
    std::string warmed_;  // the session that had its warm-up
};

}  // namespace tarvin::control::portal
