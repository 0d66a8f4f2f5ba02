/*
 * Converts bytes to and from standard Base64 text. Encoding packs each 3-byte group into 24 bits
 * and emits four 6-bit alphabet indexes, padding a short tail with '='. Decoding maps characters
 * through a compile-time table, rebuilds the groups and rejects a bad length, misplaced padding,
 * unknown symbols and leftover bits.
 */
#include "base/base64.h"

#include <array>

namespace tarvin {

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each byte maps to -1 except the 64 alphabet characters, which map to their index; '=' stays -1.
constexpr std::array<std::int8_t, 256> make_values() {
    std::array<std::int8_t, 256> v{};
    for (auto& x : v) x = -1;
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return v;
}
constexpr auto values = make_values();
}  // namespace

void base64_encode_into(std::span<const std::uint8_t> bytes, std::string& out) {
    const std::size_t n = bytes.size();
    // Four characters per started group of three bytes: 4 input bytes give (4 + 2) / 3 * 4 = 8
    // characters.
    out.resize((n + 2) / 3 * 4);
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t t = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        *o++ = alphabet[t >> 18];
        *o++ = alphabet[(t >> 12) & 63];
        *o++ = alphabet[(t >> 6) & 63];
        *o++ = alphabet[t & 63];
    }
    // One byte 0x41 gives t = 0x410000, indexes 16 and 16, so the output is "QQ==".
    if (n - i == 1) {
        const std::uint32_t t = bytes[i] << 16;
        *o++ = alphabet[t >> 18];
        *o++ = alphabet[(t >> 12) & 63];
        *o++ = '=';
        *o++ = '=';
    } else if (n - i == 2) {
        const std::uint32_t t = (bytes[i] << 16) | (bytes[i + 1] << 8);
        *o++ = alphabet[t >> 18];
        *o++ = alphabet[(t >> 12) & 63];
        *o++ = alphabet[(t >> 6) & 63];
        *o++ = '=';
    }
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    base64_encode_into(bytes, out);
    return out;
}

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return fail(ErrorKind::invalid, "Invalid Base64 length");
    std::size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    // Sized once and written in place: a video's bytes are never copied or regrown.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 - pad);
    std::uint8_t* o = out.data();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t t = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            std::int8_t v = values[static_cast<unsigned char>(c)];
            // '=' counts as zero only among the last pad characters of the final group; anywhere
            // else it fails as an unknown symbol.
            if (c == '=' && last && k >= 4 - pad) {
                v = 0;
            } else if (v < 0) {
                return fail(ErrorKind::invalid, "Invalid Base64 symbol at offset " + std::to_string(i + k));
            }
            t = (t << 6) | static_cast<std::uint32_t>(v);
        }
        const std::size_t kept = last ? 3 - pad : 3;
        // The mask covers the bits below the kept bytes: "QR==" gives t = 0x411000, whose low 16
        // bits are not zero, so it fails, while "QQ==" gives 0x410000 and decodes to 0x41.
        if (last && (t & (0xFFFFFFu >> (8 * kept))))
            return fail(ErrorKind::invalid, "Invalid Base64 last symbol: bits left over");
        for (std::size_t b = 0; b < kept; ++b) *o++ = static_cast<std::uint8_t>(t >> (16 - 8 * b));
    }
    return out;
}

}  // namespace tarvin
