// Account keys: only an accepted prefix and 40 hexadecimal digits, 48 bytes in all, pass; a
// key made from the input's bytes in that form passes, and one wrong byte in it fails it.
#include "host/core/account_key.h"
#include "tests/fuzz/check.h"

using namespace tarvin;

namespace {
const std::array<std::string, 2> prefixes = {"tk_live_", "tk-live-"};
constexpr std::string_view hex = "0123456789abcdefABCDEF";

bool is_hex(char c) { return hex.find(c) != std::string_view::npos; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text_of(data, size);
    if (valid_key(text, prefixes)) {
        fuzz::check(text.size() == 48 && (text.starts_with(prefixes[0]) || text.starts_with(prefixes[1])),
                    "a valid key has an accepted prefix and 48 bytes");
        for (char c : text.substr(8)) fuzz::check(is_hex(c), "a valid key ends in hexadecimal digits");
    }
    if (size < 42) return 0;
    std::string key = prefixes[data[0] % 2];
    for (std::size_t i = 2; i < 42; ++i) key += hex[data[i] % hex.size()];
    fuzz::check(valid_key(key, prefixes), "prefix and 40 hex digits pass");
    const std::size_t at = data[1] % key.size();
    const char wrong = static_cast<char>(data[size - 1]);
    if (at >= 8 && !is_hex(wrong)) {
        key[at] = wrong;
        fuzz::check(!valid_key(key, prefixes), "a digit that is not hexadecimal fails the key");
    }
    return 0;
}
