/*
 * Counts and decodes Unicode scalar values in UTF-8 text by looking only at the bit patterns of
 * lead and continuation bytes.
 */
#include "control/utf8.h"

namespace tarvin::control {

namespace {
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t count_scalars(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8) n += continuation(c) ? 0 : 1;
    return n;
}

std::optional<char32_t> single_scalar(std::string_view utf8) {
    if (utf8.empty() || count_scalars(utf8) != 1) return std::nullopt;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (utf8.size() != len) return std::nullopt;
    // For "é" (C3 A9): the length is 2, the lead gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = len == 1 ? lead : len == 2 ? (lead & 0x1F) : len == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < len; ++i) c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    return c;
}

}  // namespace tarvin::control
