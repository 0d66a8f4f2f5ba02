#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace tarvin::control {

// For text that is valid UTF-8 (as every JSON string is once decoded).

// The number of Unicode scalar values.
std::size_t count_scalars(std::string_view utf8);

// The text's only scalar value; nothing when it holds none or more than one.
std::optional<char32_t> single_scalar(std::string_view utf8);

}  // namespace tarvin::control
