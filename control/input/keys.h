#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/platform/key.h"
#include "base/result.h"

namespace tarvin::control {

// One key name of a combination: a name of the table ("cmd", "enter", "f5"; lower case
// only), a letter or digit (the key at its US ANSI position, case folded), or any other
// single character (the key that types it). Nothing for anything else.
std::optional<Key> key_of(std::string_view name);

// The most keys one combination may hold.
inline constexpr std::size_t max_key_pieces = 50;

// The keys of a combination such as "cmd+shift+t", in order. The text is split at every
// "+" and empty pieces are dropped; pieces are not trimmed. Fails at the first piece that is
// no key, or at the piece beyond `max_key_pieces`.
Result<std::vector<Key>> parse_keys(std::string_view keys);

}  // namespace tarvin::control
