#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvin {

// Unicode scalar values of a UTF-8 text, or nothing when it is not valid UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);

// Removes Unicode white space (the White_Space property) from both ends.
std::u32string trim_white_space(std::u32string_view text);

// The number of scalar values of a valid UTF-8 text.
std::size_t count_scalars(std::string_view utf8);

// The text's only scalar value; nothing when it holds none, more than one, or is not UTF-8.
std::optional<char32_t> single_scalar(std::string_view utf8);

// The first `count` scalar values of a UTF-8 text.
std::string utf8_prefix(std::string_view text, std::size_t count);

// The longest start of a UTF-8 text that fits in `max_bytes` without splitting a character.
std::string_view utf8_prefix_bytes(std::string_view text, std::size_t max_bytes);

// The bytes as valid UTF-8: each byte that does not begin a well-formed character becomes U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace tarvin
