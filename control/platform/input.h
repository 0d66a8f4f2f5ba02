#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "control/geo.h"
#include "control/platform/key.h"
#include "base/result.h"

namespace tarvin::control {

enum class Button : std::uint8_t { left, right };
enum class Axis : std::uint8_t { vertical, horizontal };

// Posts pointer and keyboard input. One is made for each action and discarded after it;
// the destructor releases every key and button that it still holds down. While a modifier
// is held through it, the key events that follow carry that modifier, as on a keyboard.
class InputSynth {
public:
    virtual ~InputSynth() = default;

    // Moves the pointer to an absolute point in global screen points.
    virtual Result<void> move(Point to) = 0;

    // At the pointer's position. `clicks` is the click count: 2 for the second click of a
    // double click (platforms that derive it from timing may ignore it).
    virtual Result<void> button_down(Button b, int clicks = 1) = 0;
    virtual Result<void> button_up(Button b, int clicks = 1) = 0;
    virtual Result<void> click(Button b, int clicks = 1) = 0;  // down then up

    virtual Result<void> key_down(Key k) = 0;
    virtual Result<void> key_up(Key k) = 0;
    virtual Result<void> key_click(Key k) = 0;  // down then up

    // Types UTF-8 text as Unicode input, whatever the keyboard layout; "" does nothing.
    virtual Result<void> type_text(std::string_view utf8) = 0;

    // Whether type_text would paste `utf8` in one go instead of typing it key by key: such a
    // text goes out whole, since each piece would be one more paste.
    virtual bool pastes(std::string_view) const { return false; }

    // One wheel event of `lines` line clicks; positive is down (vertical) or right.
    virtual Result<void> scroll(Axis axis, std::int32_t lines) = 0;
};

// Makes input synthesizers. Fails with a text when this process may not post input
// (no permission, no input extension); it never prompts the person.
class InputFactory {
public:
    virtual ~InputFactory() = default;
    virtual Result<std::unique_ptr<InputSynth>> create() = 0;
};

}  // namespace tarvin::control
