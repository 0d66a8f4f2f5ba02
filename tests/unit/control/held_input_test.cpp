#include "control/input/held_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarvin::control {
namespace {

// Records every raw event as text; a key's stroke is its character, and "!" fails to resolve.
struct Log {
    std::vector<std::string> events;
    bool connected = true;
    bool fail_presses = false;
};

class RecordingRaw final : public RawInput<char32_t> {
public:
    explicit RecordingRaw(Log& log) : log_(log) {}
    Result<void> move(Point to) override { return note("move " + std::to_string(to.x)); }
    Result<void> button(Button b, bool down) override {
        return note(std::string(b == Button::left ? "left" : "right") + (down ? " down" : " up"));
    }
    Result<char32_t> resolve(Key k) override {
        if (k.ch == U'!') return fail(ErrorKind::unavailable, "no key");
        return k.ch;
    }
    Result<void> key(const char32_t& ch, bool down) override {
        return note(std::string(1, static_cast<char>(ch)) + (down ? " down" : " up"));
    }
    Result<void> type_text(std::string_view utf8) override { return note("type " + std::string(utf8)); }
    // Text beyond ASCII goes out whole, as a platform that pastes what its keys cannot type.
    bool pastes(std::string_view utf8) const override {
        return std::any_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    }
    Result<void> scroll(Axis, std::int32_t lines) override { return note("scroll " + std::to_string(lines)); }
    bool connected() const override { return log_.connected; }
    void finish() override { log_.events.push_back("finish"); }

private:
    Result<void> note(std::string e) {
        const bool refused = log_.fail_presses && e.ends_with(" down");
        log_.events.push_back(std::move(e));
        if (refused) return fail(ErrorKind::refused, "refused");
        return {};
    }
    Log& log_;
};

using Events = std::vector<std::string>;
constexpr Key a = Key::of_char(U'a'), b = Key::of_char(U'b'), bang = Key::of_char(U'!');

TEST(HeldInput, LetsGoOfWhatIsStillHeldInReverseOrderWhenDiscarded) {
    Log log;
    {
        HeldInput<char32_t> in(std::make_unique<RecordingRaw>(log));
        ASSERT_TRUE(in.button_down(Button::left, 1));
        ASSERT_TRUE(in.key_down(a));
        ASSERT_TRUE(in.key_down(b));
        ASSERT_TRUE(in.key_up(a));
        ASSERT_TRUE(in.key_click(a));
        ASSERT_TRUE(in.click(Button::right, 1));
    }
    EXPECT_EQ(log.events, (Events{"left down", "a down", "b down", "a up", "a down", "a up", "right down", "right up",
                                  "b up", "left up", "finish"}));
}

TEST(HeldInput, ReleasesOnlyWhatItPressed) {
    struct Case {
        const char* what;
        bool press, fail_presses, connected;
        Events expected;
    };
    const Case cases[] = {
        // A key that is not held is not let go: the release could be the person's own key.
        {"a stray release", false, false, true, {"finish"}},
        // A press the desktop refused may have arrived all the same.
        {"a refused press", true, true, true, {"a down", "a up", "finish"}},
        // Nothing is held on a desktop that is gone.
        {"a lost desktop", true, false, false, {"a down", "finish"}},
    };
    for (const Case& c : cases) {
        Log log;
        log.fail_presses = c.fail_presses;
        log.connected = c.connected;
        {
            HeldInput<char32_t> in(std::make_unique<RecordingRaw>(log));
            if (c.press)
                EXPECT_EQ(bool(in.key_down(a)), !c.fail_presses) << c.what;
            else
                EXPECT_TRUE(in.key_up(b));
            EXPECT_FALSE(in.key_down(bang)) << "a key without a stroke fails before anything is sent";
        }
        EXPECT_EQ(log.events, c.expected) << c.what;
    }
}

// The performer sends a text that goes out whole in one piece: the wrapper answers as the
// platform does.
TEST(HeldInput, SaysWhatThePlatformPastesWhole) {
    Log log;
    HeldInput<char32_t> in(std::make_unique<RecordingRaw>(log));
    EXPECT_TRUE(in.pastes("سلام"));
    EXPECT_FALSE(in.pastes("hello"));
}

}  // namespace
}  // namespace tarvin::control
