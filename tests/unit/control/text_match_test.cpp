/*
 * Checks text folding and the guard's word lists. Strings that look alike on screen must fold to
 * one form, while texts that differ by a real letter must not. The folding cases cover Arabic
 * against Persian letter forms, tatweel, invisible joiners and direction marks, compatibility
 * forms, look-alike Cyrillic and Greek letters, case, and runs of spaces. Each word list is asked
 * whether it finds a listed word in sample control, window and app texts. The list cases pair hits
 * with near misses in which a listed word only begins a longer word, so a bare prefix is not
 * enough.
 */
#include <gtest/gtest.h>

#include "control/guard/guard_words.h"
#include "control/guard/text_fold.h"

namespace tarvin::control {
namespace {

TEST(FoldText, TextsThatReadAlikeFoldAlike) {
    const struct {
        const char* a;
        const char* b;
    } alike[] = {
        {"تأييد", "تأیید"},                    // Arabic yeh
        {"كليك", "کلیک"},                      // Arabic kaf and yeh
        {"ارســـال", "ارسال"},                 // tatweel
        {"ار\u200bس\u200dال", "ارسال"},        // zero-width space and joiner
        {"\u202bارسال\u202c", "ارسال"},        // an embedding
        {"\u2067ثبت\u2069\u061c", "ثبت"},      // an isolate and the Arabic letter mark
        {"se\u2060nd\ufeff", "send"},          // word joiner, zero-width no-break space
        {"ارسال\u200cکن", "ارسالکن"},          // the zero-width non-joiner too
        {"ﻛﻴﻚ", "کیک"},                        // presentation forms (NFKC)
        {"ＳＥＮＤ", "send"},                   // full-width Latin
        {"ѕеnd", "send"},                      // Cyrillic dze and ie
        {"Ρау", "pay"},                        // Greek rho, Cyrillic a and u
        {"DELETE", "delete"},
        {"place \t\u00a0 order", "place order"},
    };
    // The folded forms are compared with each other, not with fixed strings, so the test fixes
    // which inputs fold together but not the folded spelling itself; the streamed pair names the
    // failing case.
    for (const auto& c : alike) EXPECT_EQ(fold_text(c.a), fold_text(c.b)) << c.a << " / " << c.b;
    // One changed Latin letter, or one added Persian letter, must keep two texts apart, so folding
    // does not erase real letters.
    EXPECT_NE(fold_text("send"), fold_text("sand"));
    EXPECT_NE(fold_text("ثبت"), fold_text("ثابت"));
    // A lone 0xFF byte is not valid UTF-8; it must fold exactly as U+FFFD, the replacement
    // character, does.
    EXPECT_EQ(fold_text(std::string_view("\xff", 1)), fold_text("\ufffd"));
}

// Which of the texts the list finds a word in.
struct Listed {
    const char* text;
    bool hit;
};
// Each case goes through WordList::hits, and a mismatch is reported with its text; an empty text
// is one of the cases that must miss.
void expect_hits(const WordList& list, std::initializer_list<Listed> cases) {
    for (const Listed& c : cases) EXPECT_EQ(list.hits(c.text), c.hit) << c.text;
}

// Sensitive words are found with either yeh or kaf form, with ZWNJ or tatweel inside, and in Latin
// whatever the case or a Cyrillic look-alike; Sending and Payload only start with a listed word
// and miss.
TEST(GuardWords, SensitiveControls) {
    expect_hits(sensitive_words(), {
        {"ثبت", true},           {"ثبت‌نام", true},         {"تأیید", true},          {"تایید", true},
        {"تاييد", true},         {"ارسال کن", true},        {"بپرداز", true},         {"پاک‌کردن", true},
        {"Send", true},          {"Send message", true},    {"ЅEND", true},           {"Delete account", true},
        {"Place order", true},   {"Confirm", true},         {"Pay now", true},        {"ثـبـت", true},
        {"Sending options", false}, {"Payload", false},     {"Open", false},          {"Cancel", false},
        {"انصراف", false},       {"", false},
    });
}

// Names match in either script and inside longer titles, but not where the name only begins a
// longer word, as in Signals or Baleen.
TEST(GuardWords, MessengersInBothScripts) {
    expect_hits(messenger_names(), {
        {"سروش پلاس", true}, {"Soroush+", true},      {"روبیکا", true},      {"Rubika", true},
        {"ایتا", true},      {"Eitaa", true},         {"بله", true},         {"Bale Messenger", true},
        {"Element - Room", true}, {"Signal", true},   {"WhatsApp", true},    {"Telegram", true},
        {"Discord", true},   {"Slack", true},         {"Microsoft Teams", true}, {"Skype", true},
        {"ایتالیا", false},  {"Elements of style", false}, {"Signals and systems", false},
        {"Baleen whales", false}, {"Files", false},
    });
}

// Apps are found by display name, executable or reverse-domain id; words that merely start with a
// listed name, such as football or Kittyhawk, miss.
TEST(GuardWords, TerminalsAndPasswordStoresByName) {
    expect_hits(blocked_app_names(), {
        {"ghostty", true},       {"com.mitchellh.ghostty", true}, {"roxterm", true},    {"KeeWeb", true},
        {"Bitwarden", true},     {"1Password", true},             {"KeePassXC", true},  {"Enpass", true},
        {"Proton Pass", true},   {"me.proton.Pass", true},        {"gnome-terminal-server", true},
        {"org.gnome.Console", true}, {"kgx", true},               {"foot", true},       {"XTerm", true},
        {"Alacritty", true},     {"org.wezfurlong.wezterm", true}, {"kitty", true},     {"Konsole", true},
        {"Seahorse", true},      {"Passwords and Keys", true},    {"org.gnome.World.Secrets", true},
        {"Firefox", false},      {"football", false},             {"Files", false},     {"Kittyhawk", false},
        {"gedit", false},        {"", false},
    });
}

}  // namespace
}  // namespace tarvin::control
