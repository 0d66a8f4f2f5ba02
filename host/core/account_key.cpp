/*
 * Checks the shape of an account key: exactly 48 characters, an 8-character head equal to one of
 * the two given prefixes, and 40 hexadecimal digits of either case after it.
 */
#include "host/core/account_key.h"

#include <algorithm>

namespace tarvin {

namespace {
constexpr std::size_t key_length = 48;
constexpr std::size_t prefix_length = 8;

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
}  // namespace

bool valid_key(std::string_view key, const std::array<std::string, 2>& prefixes) {
    if (key.size() != key_length) return false;
    const auto head = key.substr(0, prefix_length);
    if (std::none_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return p == head; }))
        return false;
    const auto digits = key.substr(prefix_length);
    return std::all_of(digits.begin(), digits.end(), is_hex);
}

}  // namespace tarvin
