#include "control/input/keys.h"

#include <array>
#include <utility>

#include "base/unicode_text.h"

namespace tarvin::control {

namespace {

constexpr std::array<std::pair<std::string_view, std::uint16_t>, 44> names = {{
    {"cmd", vk::command},      {"command", vk::command},   {"meta", vk::command},
    {"super", vk::command},    {"win", vk::command},       {"ctrl", vk::control},
    {"control", vk::control},  {"alt", vk::option},        {"opt", vk::option},
    {"option", vk::option},    {"shift", vk::shift},       {"enter", vk::return_},
    {"return", vk::return_},   {"tab", vk::tab},           {"esc", vk::escape},
    {"escape", vk::escape},    {"space", vk::space},       {"backspace", vk::backspace},
    {"del", vk::forward_delete}, {"delete", vk::forward_delete}, {"up", vk::up},
    {"arrowup", vk::up},       {"down", vk::down},         {"arrowdown", vk::down},
    {"left", vk::left},        {"arrowleft", vk::left},    {"right", vk::right},
    {"arrowright", vk::right}, {"home", vk::home},         {"end", vk::end},
    {"pageup", vk::page_up},   {"pagedown", vk::page_down}, {"f1", vk::f1},
    {"f2", vk::f2},            {"f3", vk::f3},             {"f4", vk::f4},
    {"f5", vk::f5},            {"f6", vk::f6},             {"f7", vk::f7},
    {"f8", vk::f8},            {"f9", vk::f9},             {"f10", vk::f10},
    {"f11", vk::f11},          {"f12", vk::f12},
}};

// Virtual key codes of the US ANSI letter and digit positions.
constexpr std::array<std::uint16_t, 26> letters = {0,  11, 8,  2,  14, 3,  5,  4,  34, 38, 40, 37, 46,
                                                   45, 31, 35, 12, 15, 1,  17, 32, 9,  13, 7,  16, 6};
constexpr std::array<std::uint16_t, 10> digits = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};

}  // namespace

std::uint16_t ansi_code(char c) {
    if (c >= 'a' && c <= 'z') return letters[static_cast<std::size_t>(c - 'a')];
    if (c >= '0' && c <= '9') return digits[static_cast<std::size_t>(c - '0')];
    return 0xFFFF;
}

std::optional<Key> key_of(std::string_view name) {
    for (const auto& [n, code] : names)
        if (n == name) return Key::of_code(code);
    const auto c = single_scalar(name);
    if (!c) return std::nullopt;
    char32_t folded = *c;
    if (folded >= U'A' && folded <= U'Z') folded += U'a' - U'A';
    if ((folded >= U'a' && folded <= U'z') || (folded >= U'0' && folded <= U'9'))
        return Key::of_code(ansi_code(static_cast<char>(folded)));
    return Key::of_char(*c);
}

Result<std::vector<Key>> parse_keys(std::string_view keys) {
    std::vector<Key> out;
    std::size_t at = 0;
    while (at <= keys.size()) {
        const std::size_t plus = std::min(keys.find('+', at), keys.size());
        const std::string_view piece = keys.substr(at, plus - at);
        at = plus + 1;
        if (piece.empty()) continue;
        if (out.size() == max_key_pieces) return fail(ErrorKind::invalid, "ترکیب کلید بیش از ۵۰ کلید دارد");
        const auto key = key_of(piece);
        if (!key) return fail(ErrorKind::invalid, "کلید ناشناخته: " + std::string(piece));
        out.push_back(*key);
    }
    if (out.empty()) return fail(ErrorKind::invalid, "کلیدی داده نشد");
    return out;
}

}  // namespace tarvin::control
