// The UTF-8 helpers agree with one another on every byte string.
#include "base/unicode_text.h"
#include "tests/fuzz/check.h"

using namespace tarvin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = fuzz::text_of(data, size);
    // data[0] ranges over 0–255 and serves both as a character count and as a byte limit.
    const std::size_t cut = size ? data[0] : 0;  // a count or byte limit taken from the input

    const std::string valid = to_valid_utf8(bytes);
    const auto decoded = decode_utf8(valid);
    fuzz::check(decoded.has_value(), "to_valid_utf8 gives valid UTF-8");
    // Bytes that already decode must come back unchanged, and any that do not must change.
    fuzz::check(decode_utf8(bytes).has_value() == (valid == bytes), "valid text is left as it is, other text changes");

    fuzz::check(encode_utf8(*decoded) == valid, "decoding then encoding gives the text back");
    fuzz::check(count_scalars(valid) == decoded->size(), "count_scalars counts what decode_utf8 finds");
    // substr clamps when cut exceeds the character count, so the whole text is expected then.
    fuzz::check(utf8_prefix(valid, cut) == encode_utf8(std::u32string_view(*decoded).substr(0, cut)),
                "utf8_prefix keeps the first characters");

    const auto head = utf8_prefix_bytes(valid, cut);
    fuzz::check(head.size() <= cut && valid.starts_with(head) && decode_utf8(head), "utf8_prefix_bytes fits whole characters");
    // A character takes at most 4 bytes, so a cut-short head must be within 4 of the limit: with
    // cut 5, "aé€" (1+2+3 bytes) gives "aé" of 3 bytes, and 3+4 > 5.
    fuzz::check(head.size() == valid.size() || head.size() + 4 > cut, "utf8_prefix_bytes drops less than one character");

    const auto trimmed = trim_white_space(*decoded);
    fuzz::check(std::u32string_view(*decoded).find(trimmed) != std::u32string_view::npos, "trimming keeps a part of the text");
    fuzz::check(trim_white_space(trimmed) == trimmed, "trimming twice changes nothing");

    const auto single = single_scalar(valid);
    // single_scalar has a value exactly when the text has one character, and that value is the
    // character.
    fuzz::check(single.has_value() == (decoded->size() == 1) && (!single || *single == decoded->front()),
                "single_scalar answers the only character");
    return 0;
}
