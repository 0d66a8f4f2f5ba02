/*
 * Checks how key names become keys. key_of looks a text up in a fixed name table, turns a letter
 * or digit into its ANSI position code, turns any other single character into a character key, and
 * turns anything else into nothing. ansi_code gives the position codes directly. Each case
 * compares key_of's optional result with the Key built by Key::of_code or Key::of_char.
 */
#include "control/input/keys.h"

#include <set>

#include <gtest/gtest.h>

namespace tarvin::control {
namespace {

// Aliases share a code: cmd, win and super all give 55. Named keys keep their case, so Cmd and
// ENTER fail while A and a both give 0. A trailing space or a second character also gives nothing.
TEST(KeyOf, NamesLettersDigitsAndCharacters) {
    const struct {
        std::string_view name;
        std::optional<Key> key;
    } cases[] = {
        {"cmd", Key::of_code(55)},       {"win", Key::of_code(55)},       {"super", Key::of_code(55)},
        {"control", Key::of_code(59)},   {"opt", Key::of_code(58)},       {"shift", Key::of_code(56)},
        {"return", Key::of_code(36)},    {"tab", Key::of_code(48)},       {"escape", Key::of_code(53)},
        {"space", Key::of_code(49)},     {"backspace", Key::of_code(51)}, {"del", Key::of_code(117)},
        {"arrowup", Key::of_code(126)},  {"down", Key::of_code(125)},     {"left", Key::of_code(123)},
        {"arrowright", Key::of_code(124)}, {"home", Key::of_code(115)},   {"end", Key::of_code(119)},
        {"pageup", Key::of_code(116)},   {"pagedown", Key::of_code(121)}, {"f1", Key::of_code(122)},
        {"f5", Key::of_code(96)},        {"f10", Key::of_code(109)},      {"f12", Key::of_code(111)},
        // Letters and digits by their US ANSI position, whatever the case.
        {"a", Key::of_code(0)},          {"A", Key::of_code(0)},          {"t", Key::of_code(17)},
        {"T", Key::of_code(17)},         {"c", Key::of_code(8)},          {"z", Key::of_code(6)},
        {"m", Key::of_code(46)},         {"0", Key::of_code(29)},         {"5", Key::of_code(23)},
        {"6", Key::of_code(22)},         {"9", Key::of_code(25)},
        // Any other single character is typed by whatever key makes it.
        {"ش", Key::of_char(U'ش')},       {"-", Key::of_char(U'-')},       {" ", Key::of_char(U' ')},
        {"é", Key::of_char(U'é')},       {"😀", Key::of_char(U'😀')},
        // Names are matched with their case; other texts are nothing.
        {"Cmd", std::nullopt},           {"ENTER", std::nullopt},         {"cmd ", std::nullopt},
        {"f13", std::nullopt},           {"ab", std::nullopt},            {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(key_of(c.name), c.key) << c.name;
    }
}

TEST(AnsiCode, CoversEveryLetterAndDigitOnce) {
    std::set<std::uint16_t> codes;
    // The set keeps only distinct codes, so a size of 36 proves that no two of the 26 letters and
    // 10 digits share a code.
    for (char c = 'a'; c <= 'z'; ++c) codes.insert(ansi_code(c));
    for (char c = '0'; c <= '9'; ++c) codes.insert(ansi_code(c));
    EXPECT_EQ(codes.size(), 36u);
    EXPECT_EQ(ansi_code('q'), 12);
    // A character that is neither a letter nor a digit gets 0xFFFF instead of a position code.
    EXPECT_EQ(ansi_code('-'), 0xFFFF);
}

}  // namespace
}  // namespace tarvin::control
