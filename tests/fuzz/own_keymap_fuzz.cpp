// The virtual keyboard's own keymap, whatever characters are bound in whatever order: each
// bound character types itself from a key of the block, the map's text always compiles, and
// in the compiled map every bound key carries exactly its character's symbol.
#include <xkbcommon/xkbcommon.h>

#include <map>
#include <memory>
#include <string>

#include "control/platform/wayland/wlr/own_keymap.h"
#include "tests/fuzz/check.h"

using namespace tarvin;

namespace {
struct XkbContextFree {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct XkbKeymapFree {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<xkb_context, XkbContextFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    control::wlr::OwnKeymap map;
    // Each three bytes are one code point (masked to Unicode's range), bound in turn; the
    // model holds what each key of the block carries.
    std::map<std::uint32_t, char32_t> carries;
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        const auto ch = static_cast<char32_t>((data[i] << 16 | data[i + 1] << 8 | data[i + 2]) % 0x110000);
        const auto code = map.bind(ch);
        if (!code) continue;
        fuzz::check(*code >= 150 && *code <= 247, "a bound key is one of the block");
        carries[*code] = ch;
    }
    const std::string text = map.text();
    const std::unique_ptr<xkb_keymap, XkbKeymapFree> keymap(
        xkb_keymap_new_from_string(context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    fuzz::check(keymap != nullptr, "the map's text compiles");
    const auto symbol_at = [&](std::uint32_t code) {
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(keymap.get(), code + 8, 0, 0, &syms);
        return n == 1 ? syms[0] : XKB_KEY_NoSymbol;
    };
    for (const auto& [code, ch] : carries) {
        const xkb_keysym_t sym = xkb_utf32_to_keysym(static_cast<std::uint32_t>(ch));
        fuzz::check(symbol_at(code) == sym, "a bound key carries its character's symbol");
        // A fixed key outside the block may type it by design (Return for a line feed).
        const auto key = map.key_for(ch);
        fuzz::check(key && (symbol_at(*key) == sym || *key < 150), "a bound character types from a key that carries it");
    }
    return 0;
}
