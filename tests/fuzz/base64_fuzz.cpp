// Strict Base64: whatever it accepts is the one canonical spelling of its bytes, and any bytes
// survive encoding and decoding.
#include <algorithm>

#include "base/base64.h"
#include "tests/fuzz/check.h"

using namespace tarvin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text_of(data, size);
    if (const auto bytes = base64_decode(text)) {
        fuzz::check(bytes->size() == text.size() / 4 * 3 - (text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0),
                    "decoded size follows from the text's length and padding");
        fuzz::check(base64_encode(*bytes) == text, "accepted text is the canonical encoding of what it decodes to");
    }
    const std::span<const std::uint8_t> raw(data, size);
    const auto back = base64_decode(base64_encode(raw));
    fuzz::check(back.ok() && std::ranges::equal(*back, raw), "bytes round-trip");
    return 0;
}
