#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tarvin {

// Standard Base64 (RFC 4648 alphabet, "=" padding).
std::string base64_encode(std::span<const std::uint8_t> bytes);
void base64_encode_into(std::span<const std::uint8_t> bytes, std::string& out);

// Strict decoding: padding required, no bits left over in the last character, no white space
// or other characters. Fails with a short English description of the first fault.
Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace tarvin
