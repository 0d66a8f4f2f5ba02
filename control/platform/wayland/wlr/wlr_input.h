#pragma once
#include <memory>

#include "control/platform/input.h"
#include "control/platform/wayland/wlr/own_keymap.h"
#include "control/platform/wayland/wlr/wlr_session.h"

namespace tarvin::control::wlr {

// The one virtual pointer and the one virtual keyboard of this process. They are made once and
// kept for the life of the platform: a pointer made per action loses clicks, and the first
// events of a new device are lost until the seat has taken it.
class VirtualDevices {
public:
    // Makes both devices, gives the keyboard its own map and waits until the seat has a
    // pointer and a keyboard.
    static Result<std::shared_ptr<VirtualDevices>> create(std::shared_ptr<Session> session);
    ~VirtualDevices();

    Session& session() { return *session_; }

    // All below: with the session's lock held. Each waits until the compositor has taken
    // the events, so that the pauses between calls are real.
    Result<void> move(Point to);
    Result<void> button(std::uint32_t code, bool down);
    Result<void> scroll(Axis axis, std::int32_t lines);
    Result<void> key(std::uint32_t code, bool down);
    // The key that types `ch`, binding it in the keyboard's own map first when needed.
    Result<std::uint32_t> key_for(char32_t ch);
    // Binds every character of `text` that has no key yet, with one new map for all.
    Result<void> prepare(std::u32string_view text);

private:
    VirtualDevices() = default;
    Result<void> upload_keymap();

    std::shared_ptr<Session> session_;
    Owned<zwlr_virtual_pointer_v1> pointer_;
    Owned<zwp_virtual_keyboard_v1> keyboard_;
    OwnKeymap keymap_;
    std::uint32_t depressed_ = 0;  // modifiers held through the keyboard
};

// Input synthesizers over the shared virtual devices; each releases what it still holds when
// discarded. Safe to make on any thread; calls take the session's lock one event at a time.
class WlrInput final : public InputFactory {
public:
    explicit WlrInput(std::shared_ptr<VirtualDevices> devices) : devices_(std::move(devices)) {}
    Result<std::unique_ptr<InputSynth>> create() override;

private:
    std::shared_ptr<VirtualDevices> devices_;
};

}  // namespace tarvin::control::wlr
