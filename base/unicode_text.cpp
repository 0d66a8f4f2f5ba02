/*
 * Converts between UTF-8 bytes and Unicode scalar values, and trims, counts, cuts and repairs
 * UTF-8 text. Decoding is strict, rejecting truncated sequences, overlong forms, surrogates and
 * values above 0x10FFFF, and single_scalar and to_valid_utf8 build on it. Counting and cutting
 * only test whether a byte is a continuation byte (10xxxxxx), so they assume valid input.
 */
#include "base/unicode_text.h"

#include <algorithm>
#include <array>

namespace tarvin {

std::optional<std::u32string> decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // The lead byte fixes how many continuation bytes follow, the payload bits it carries, and
        // the least value that needs that many bytes.
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, min = 0x10000;
        } else {
            return std::nullopt;
        }
        // The last continuation byte sits at i + extra, which must lie inside the text.
        if (i + static_cast<std::size_t>(extra) >= text.size() && extra > 0) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms fail here: C0 80 decodes to 0, below the minimum 0x80, while C3 A9
        // decodes to 0xE9 and passes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            // 0xE9 becomes 0xC0 | 3 = C3 followed by 0x80 | 0x29 = A9.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {
// The code points with the Unicode White_Space property.
constexpr std::array<char32_t, 25> white_space = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

bool is_white_space(char32_t c) {
    return std::find(white_space.begin(), white_space.end(), c) != white_space.end();
}
}  // namespace

std::u32string trim_white_space(std::u32string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_white_space(text[begin])) ++begin;
    while (end > begin && is_white_space(text[end - 1])) --end;
    return std::u32string(text.substr(begin, end - begin));
}

namespace {
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

// Each scalar has exactly one byte that is not a continuation byte, so counting those counts
// scalars.
std::size_t count_scalars(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8) n += continuation(c) ? 0 : 1;
    return n;
}

std::optional<char32_t> single_scalar(std::string_view utf8) {
    const auto decoded = decode_utf8(utf8);
    if (!decoded || decoded->size() != 1) return std::nullopt;
    return decoded->front();
}

std::string utf8_prefix(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    // Each round steps over one lead byte and then every continuation byte after it.
    for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
        ++i;
        while (i < text.size() && continuation(text[i])) ++i;
    }
    return std::string(text.substr(0, i));
}

std::string_view utf8_prefix_bytes(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    while (end > 0 && continuation(text[end])) --end;
    return text.substr(0, end);
}

std::string to_valid_utf8(std::string_view bytes) {
    if (decode_utf8(bytes)) return std::string(bytes);
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The length the lead byte claims; a stray continuation byte claims 1 and then fails to
        // decode.
        const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        const auto piece = bytes.substr(i, len);
        if (piece.size() == len && decode_utf8(piece)) {
            out += piece;
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Only the bad byte is skipped, so the next byte gets its own chance to start a
            // character: 'a' followed by a lone C3 keeps the 'a' and turns C3 into U+FFFD.
            i += 1;
        }
    }
    return out;
}

}  // namespace tarvin
