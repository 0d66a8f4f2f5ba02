#pragma once
#include <array>
#include <string>
#include <string_view>

namespace tarvin {

// An account key: exactly 48 bytes, one of the two accepted 8-byte prefixes, 40 hex digits.
bool valid_key(std::string_view key, const std::array<std::string, 2>& prefixes);

}  // namespace tarvin
