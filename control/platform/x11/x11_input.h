#pragma once
#include <string>

#include "control/platform/accessibility.h"
#include "control/platform/input.h"

namespace tarvin::control::x11 {

// Input synthesizers on XTest. Each synthesizer opens a connection of its own, so it may be
// made and used on any thread (one thread at a time per synthesizer). Keys at fixed
// positions go by evdev keycode; characters by the key of the current layout that types
// them, or else by a keycode without symbols bound to the character for a moment. With
// `access`, the focused field's text shows when a window that answers no pings has read the keys
// typed with such keycodes; it must outlive the synthesizers.
class XTestInput final : public InputFactory {
public:
    explicit XTestInput(std::string display, Accessibility* access = nullptr)
        : display_(std::move(display)), access_(access) {}

    // Fails when the display cannot be opened or has no XTest extension.
    Result<std::unique_ptr<InputSynth>> create() override;

private:
    std::string display_;
    Accessibility* access_;
};

}  // namespace tarvin::control::x11
