#pragma once
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "control/guard/guard.h"
#include "control/platform/key.h"

namespace tarvin::control {

// Shift, Control, Alt (Option) and Command: held, they only change what other keys do.
bool is_modifier(Key k);

// What each key of a combination may do at the focus when pressed in order, every earlier key
// still held, as the performer presses them: a printable key or space puts text there unless
// Control or Command is held, under Alt it does anyway, so does V under Control or Command
// (paste) and every key after Control+Shift+U (Unicode entry); space presses the focused
// control; Enter (Return, a line break as the key, Control+M) may submit or send.
std::vector<KeyUse> key_uses(std::span<const Key> keys);

// Typed text goes out in pieces: the byte length of the first piece of `rest`, which ends after
// a character that may move the focus or submit (tab, a line break, Escape) or after `most`
// characters.
std::size_t type_piece_bytes(std::string_view rest, std::size_t most);

// What typing a piece may do at the focus.
KeyUse typing_use(std::string_view piece);

// Whether the piece ends in a character that may move the focus.
bool ends_moving_focus(std::string_view piece);

}  // namespace tarvin::control
