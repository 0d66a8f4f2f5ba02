/*
 * Works out what keys and typed text do at the focus, as KeyUse values for the guard, and cuts
 * text for typing so that each piece ends at the first character that may move the focus. key_uses
 * reads a key sequence left to right, and modifiers pressed earlier in it stay in force for every
 * later key.
 */
#include "control/input/input_effects.h"

#include "base/unicode_text.h"

namespace tarvin::control {

namespace {

bool is_code(Key k, std::uint16_t code) { return k.kind == Key::Kind::code && k.code == code; }
bool is_char(Key k, char32_t c) { return k.kind == Key::Kind::character && k.ch == c; }
bool is_letter(Key k, char c) { return is_code(k, ansi_code(c)); }

bool line_break(char32_t c) { return c == U'\r' || c == U'\n' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029; }
bool moves_focus(char32_t c) { return line_break(c) || c == U'\t' || c == 0x1B; }

bool printable(Key k) {
    // Characters count unless they are C0 or C1 controls or DEL; key codes count only for space,
    // letters and digits.
    if (k.kind == Key::Kind::character) return k.ch >= 0x20 && k.ch != 0x7F && !(k.ch >= 0x80 && k.ch < 0xA0);
    if (k.code == vk::space) return true;
    for (char c = 'a'; c <= 'z'; ++c)
        if (k.code == ansi_code(c)) return true;
    for (char c = '0'; c <= '9'; ++c)
        if (k.code == ansi_code(c)) return true;
    return false;
}

}  // namespace

bool is_modifier(Key k) {
    return is_code(k, vk::shift) || is_code(k, vk::control) || is_code(k, vk::option) || is_code(k, vk::command);
}

std::vector<KeyUse> key_uses(std::span<const Key> keys) {
    std::vector<KeyUse> out;
    bool control = false, alt = false, shift = false, unicode_entry = false;
    for (const Key k : keys) {
        KeyUse use;
        const bool space = is_code(k, vk::space) || is_char(k, U' ');
        // Each key is judged by the modifiers before it: under Control a printable key types only
        // when Option is also down, Control+V counts as text, and after Control+Shift+U every
        // later key counts as text. Keys control, v: control gets no use, v gets text through
        // Control+V.
        use.text = unicode_entry || (printable(k) && (!control || alt)) || (control && is_letter(k, 'v'));
        use.press = space && !control;
        use.enter = is_code(k, vk::return_) || is_char(k, U'\r') || is_char(k, U'\n') || (control && is_letter(k, 'm'));
        out.push_back(use);
        if (control && shift && is_letter(k, 'u')) unicode_entry = true;
        control = control || is_code(k, vk::control) || is_code(k, vk::command);
        alt = alt || is_code(k, vk::option);
        shift = shift || is_code(k, vk::shift);
    }
    return out;
}

std::size_t type_piece_bytes(std::string_view rest, std::size_t most) {
    std::size_t at = 0;
    // Takes up to `most` characters and stops right after a line break, tab or Escape, keeping it
    // in the piece: "ab\ncd" with most 10 gives 3 bytes.
    for (std::size_t n = 0; n < most && at < rest.size(); ++n) {
        const std::string first = utf8_prefix(rest.substr(at), 1);
        at += first.size();
        const auto c = single_scalar(first);
        if (c && moves_focus(*c)) break;
    }
    return at;
}

bool ends_moving_focus(std::string_view piece) {
    const auto chars = decode_utf8(piece);
    return chars && !chars->empty() && moves_focus(chars->back());
}

KeyUse typing_use(std::string_view piece) {
    KeyUse use{true, false, false};
    // Invalid UTF-8 decodes to nothing, leaving only text set.
    for (const char32_t c : decode_utf8(piece).value_or(U"")) {
        use.press = use.press || c == U' ';
        use.enter = use.enter || line_break(c);
    }
    return use;
}

}  // namespace tarvin::control
