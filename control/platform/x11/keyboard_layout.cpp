#include "control/platform/x11/keyboard_layout.h"

#include <X11/XKBlib.h>
#include <xkbcommon/xkbcommon.h>

namespace tarvin::control::x11 {

std::optional<KeyboardLayout> KeyboardLayout::read(::Display* dpy) {
    XkbDescOwner desc(XkbGetMap(dpy, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd));
    if (!desc) return std::nullopt;
    XkbStateRec state{};
    if (XkbGetState(dpy, XkbUseCoreKbd, &state) != Success) return std::nullopt;
    return KeyboardLayout(std::move(desc), state.group);
}

std::optional<Stroke> KeyboardLayout::find(char32_t ch) const {
    if (auto s = find_on_level(ch, 0)) return s;
    return find_on_level(ch, 1);
}

std::optional<Stroke> KeyboardLayout::find_on_level(char32_t ch, int level) const {
    XkbDescPtr xkb = desc_.get();
    for (int kc = xkb->min_key_code; kc <= xkb->max_key_code; ++kc) {
        const int groups = XkbKeyNumGroups(xkb, kc);
        if (groups == 0) continue;
        const int g = group_ % groups;  // an out-of-range group wraps, as the server does by default
        XkbKeyTypePtr type = XkbKeyKeyType(xkb, kc, g);
        if (level >= type->num_levels) continue;
        if (level == 1) {
            // Only a level that Shift alone reaches.
            bool by_shift = false;
            for (int i = 0; i < type->map_count; ++i) {
                const XkbKTMapEntryRec& e = type->map[i];
                by_shift = by_shift || (e.active && e.level == 1 && e.mods.mask == ShiftMask);
            }
            if (!by_shift) continue;
        }
        const KeySym ks = XkbKeySymEntry(xkb, kc, level, g);
        if (ks != NoSymbol && xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(ks)) == ch)
            return Stroke{static_cast<std::uint8_t>(kc), level == 1};
    }
    return std::nullopt;
}

std::vector<std::uint8_t> KeyboardLayout::spare_keycodes() const {
    XkbDescPtr xkb = desc_.get();
    std::vector<std::uint8_t> out;
    for (int kc = xkb->max_key_code; kc >= xkb->min_key_code && kc >= 8; --kc)
        if (XkbKeyNumSyms(xkb, kc) == 0) out.push_back(static_cast<std::uint8_t>(kc));
    return out;
}

unsigned long keysym_of(char32_t ch) {
    if ((ch >= 0x20 && ch <= 0x7E) || (ch >= 0xA0 && ch <= 0xFF)) return ch;  // Latin-1 keysyms are the code points
    return 0x01000000ul + ch;
}

}  // namespace tarvin::control::x11
