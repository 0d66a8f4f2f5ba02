// The clipboard of a paste: the person's copy kept whole and given back, the typed text handed
// out only for the paste and never left behind, against other X clients that own the clipboard.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "control/platform/x11/x_clipboard.h"
#include "tests/x11/support/clipboard_owner.h"
#include "tests/x11/support/processes.h"

namespace tarvin::control::x11 {
namespace {

using namespace tarvin::x11test;
using namespace std::chrono_literals;
using Form = ClipboardOwner::Form;

class ClipboardTest : public ::testing::Test {
protected:
    std::unique_ptr<XClipboard> open() {
        auto c = XClipboard::open("", state_file);
        EXPECT_TRUE(c) << c.error();
        return c ? std::move(*c) : nullptr;
    }

    void TearDown() override { std::remove(state_file.c_str()); }

    const std::string state_file = "/tmp/tarvin-clipboard-test-" + std::to_string(getpid());
};

const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

TEST_F(ClipboardTest, EveryFormIsKeptTheTypedTextGoesOnlyForThePasteAndTheFormsComeBack) {
    const std::vector<Form> person = {{"UTF8_STRING", "متن خودم"}, {"text/html", "<b>متن</b> خودم"}, {"image/png", png}};
    auto owner = ClipboardOwner::start(person, {});
    ASSERT_TRUE(owner);
    auto clipboard = open();
    auto copy = clipboard->copy(2s);
    ASSERT_TRUE(copy) << copy.error();
    ASSERT_EQ(copy->forms.size(), 3u);
    for (std::size_t i = 0; i < person.size(); ++i) {
        EXPECT_EQ(copy->forms[i].target, person[i].target);
        EXPECT_EQ(copy->forms[i].data, person[i].data);
    }

    ASSERT_TRUE(clipboard->offer(ClipboardOffer::typed("سلام دنیا")));
    EXPECT_TRUE(eventually([&] { return !owner->owns(); }));
    EXPECT_TRUE(clipboard->owns());
    const auto offered = clipboard_targets();
    EXPECT_NE(std::find(offered.begin(), offered.end(), "x-kde-passwordManagerHint"), offered.end());
    EXPECT_EQ(read_clipboard("x-kde-passwordManagerHint"), "secret");
    EXPECT_EQ(read_clipboard("UTF8_STRING"), std::nullopt);  // a clipboard manager reading at once
    // The refused read is counted as asked, not served; the hint's read is neither.
    EXPECT_EQ(clipboard->asked(), 1u);
    EXPECT_EQ(clipboard->served(), 0u);
    clipboard->open_paste();
    EXPECT_EQ(read_clipboard("UTF8_STRING"), "سلام دنیا");
    EXPECT_EQ(clipboard->served(), 1u);
    clipboard->close_paste();
    EXPECT_EQ(read_clipboard("text/plain;charset=utf-8"), std::nullopt);
    EXPECT_EQ(clipboard->asked(), 3u);

    ASSERT_TRUE(clipboard->give_back(std::move(*copy)));
    for (const Form& f : person) EXPECT_EQ(read_clipboard(f.target), f.data) << f.target;
    EXPECT_EQ(read_clipboard("x-kde-passwordManagerHint"), std::nullopt);
}

TEST_F(ClipboardTest, ALargeTextInPiecesIsKeptWholeAndTooMuchIsRefused) {
    std::string big(2 << 20, 'x');
    for (std::size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
    {
        auto owner = ClipboardOwner::start({{"UTF8_STRING", big}}, {.piece = 64 * 1024});
        ASSERT_TRUE(owner);
        auto clipboard = open();
        auto copy = clipboard->copy(10s);
        ASSERT_TRUE(copy) << copy.error();
        ASSERT_EQ(copy->forms.size(), 1u);
        EXPECT_EQ(copy->forms[0].data.size(), big.size());
        EXPECT_TRUE(copy->forms[0].data == big);
        ASSERT_TRUE(clipboard->offer(ClipboardOffer::typed("x")));
        ASSERT_TRUE(clipboard->give_back(std::move(*copy)));
        const auto back = read_clipboard("UTF8_STRING");
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == big);
    }
    auto owner = ClipboardOwner::start({{"UTF8_STRING", std::string(17 << 20, 'y')}}, {.piece = 1 << 20});
    ASSERT_TRUE(owner);
    auto copy = open()->copy(20s);
    ASSERT_FALSE(copy);
    EXPECT_NE(copy.error().find("more than 16 MB"), std::string::npos) << copy.error();
}

// An owner that does not answer in time makes the copy fail (nothing is to be pasted then);
// its late answers do not spoil the next copy.
TEST_F(ClipboardTest, AnOwnerThatAnswersLateFailsTheCopyAndTheNextCopyIsRight) {
    auto owner = ClipboardOwner::start({{"UTF8_STRING", "late"}, {"text/html", "<i>late</i>"}}, {.delay = 700ms});
    ASSERT_TRUE(owner);
    auto clipboard = open();
    auto first = clipboard->copy(300ms);
    ASSERT_FALSE(first);
    EXPECT_NE(first.error().find("did not hand over"), std::string::npos) << first.error();
    auto second = clipboard->copy(10s);
    ASSERT_TRUE(second) << second.error();
    ASSERT_EQ(second->forms.size(), 2u);
    EXPECT_EQ(second->forms[0].data, "late");
    EXPECT_EQ(second->forms[1].data, "<i>late</i>");
}

// The person copies while the typed text is on the clipboard: their copy stays, and the
// clipboard says it no longer holds the typed text, so no paste key is pressed.
TEST_F(ClipboardTest, ACopyMadeDuringThePasteIsNeitherPastedNorOverwritten) {
    auto before = ClipboardOwner::start({{"UTF8_STRING", "old"}}, {});
    ASSERT_TRUE(before);
    auto clipboard = open();
    auto copy = clipboard->copy(2s);
    ASSERT_TRUE(copy) << copy.error();
    ASSERT_TRUE(clipboard->offer(ClipboardOffer::typed("تایپ")));
    clipboard->open_paste();
    auto meanwhile = ClipboardOwner::start({{"UTF8_STRING", "new"}}, {});
    ASSERT_TRUE(meanwhile);
    EXPECT_FALSE(clipboard->owns());
    EXPECT_FALSE(clipboard->give_back(std::move(*copy)));
    EXPECT_TRUE(meanwhile->owns());
    EXPECT_EQ(read_clipboard("UTF8_STRING"), "new");
}

// A window reads a paste in steps after the compositor took it from here, and a clipboard that
// changes under that read drops it: a give-back made later leaves the clipboard as it is, handing
// nothing out, until its time. A copy asked for meanwhile is the person's, and a copy the person
// makes meanwhile stays, even when the clipboard closes before the time.
TEST_F(ClipboardTest, AGiveBackLaterKeepsTheClipboardClosedUntilItsTime) {
    auto owner = ClipboardOwner::start({{"UTF8_STRING", "mine"}}, {});
    ASSERT_TRUE(owner);
    auto clipboard = open();
    auto copy = clipboard->copy(2s);
    ASSERT_TRUE(copy) << copy.error();
    const auto paste = [&](const std::string& text) {
        ASSERT_TRUE(clipboard->offer(ClipboardOffer::typed(text)));
        clipboard->open_paste();
        EXPECT_EQ(read_clipboard("UTF8_STRING"), text);  // the window's read
    };
    paste("یک");
    clipboard->give_back_later(std::move(*copy), 2s);
    EXPECT_TRUE(clipboard->owns());
    EXPECT_EQ(read_clipboard("UTF8_STRING"), std::nullopt);
    EXPECT_TRUE(eventually([] { return read_clipboard("UTF8_STRING") == std::optional<std::string>("mine"); }));
    EXPECT_FALSE(std::ifstream(state_file).good());

    copy = clipboard->copy(2s);
    ASSERT_TRUE(copy) << copy.error();
    paste("دو");
    clipboard->give_back_later(std::move(*copy), 60s);
    auto during = clipboard->copy(2s);
    ASSERT_TRUE(during) << during.error();
    ASSERT_EQ(during->forms.size(), 1u);
    EXPECT_EQ(during->forms[0].data, "mine");
    paste("سه");
    ASSERT_TRUE(clipboard->give_back(std::move(*during)));
    EXPECT_EQ(read_clipboard("UTF8_STRING"), "mine");

    copy = clipboard->copy(2s);
    ASSERT_TRUE(copy) << copy.error();
    paste("چهار");
    clipboard->give_back_later(std::move(*copy), 60s);
    auto meanwhile = ClipboardOwner::start({{"UTF8_STRING", "new"}}, {});
    ASSERT_TRUE(meanwhile);
    EXPECT_FALSE(clipboard->owns());
    clipboard.reset();
    EXPECT_TRUE(meanwhile->owns());
    EXPECT_EQ(read_clipboard("UTF8_STRING"), "new");
}

TEST_F(ClipboardTest, AnEmptyClipboardIsLeftEmptyAndTypedTextNeverOutlivesTheClipboard) {
    ASSERT_FALSE(clipboard_owned());
    {
        auto clipboard = open();
        auto copy = clipboard->copy(1s);
        ASSERT_TRUE(copy) << copy.error();
        EXPECT_TRUE(copy->forms.empty());
        ASSERT_TRUE(clipboard->offer(ClipboardOffer::typed("یک")));
        EXPECT_TRUE(std::ifstream(state_file).good());  // a crash now leaves a trace to clear
        ASSERT_TRUE(clipboard->give_back(std::move(*copy)));
        EXPECT_FALSE(clipboard_owned());
        EXPECT_FALSE(std::ifstream(state_file).good());

        ASSERT_TRUE(clipboard->offer(ClipboardOffer::typed("دو")));
    }
    EXPECT_FALSE(clipboard_owned());
    EXPECT_FALSE(std::ifstream(state_file).good());
}

// After a crash mid-paste, a clipboard manager may keep the typed text; the next start clears
// it when it carries the marker or the recorded digest, and leaves anything else alone.
TEST_F(ClipboardTest, StartUpClearsTypedTextACrashLeftBehind) {
    // The digest the state file holds for "تایپ", as written by an offer.
    std::string digest;
    {
        auto clipboard = open();
        ASSERT_TRUE(clipboard->offer(ClipboardOffer::typed("تایپ")));
        std::ifstream(state_file) >> digest;
        ASSERT_FALSE(digest.empty());
    }
    const struct {
        const char* what;
        std::vector<Form> kept;
        bool recorded;
        bool cleared;
    } cases[] = {
        {"the marker", {{"UTF8_STRING", "تایپ"}, {"application/x-tarvin-typed-text", "1"}}, false, true},
        {"the digest", {{"text/plain;charset=utf-8", "x"}, {"UTF8_STRING", "تایپ"}}, true, true},
        {"the person's own copy", {{"UTF8_STRING", "their own"}}, true, false},
    };
    for (const auto& c : cases) {
        auto manager = ClipboardOwner::start(c.kept, {});
        ASSERT_TRUE(manager) << c.what;
        if (c.recorded) std::ofstream(state_file) << digest << '\n';
        auto clipboard = open();
        EXPECT_EQ(clipboard_owned(), !c.cleared) << c.what;
        EXPECT_TRUE(eventually([&] { return manager->owns() == !c.cleared; })) << c.what;
        EXPECT_FALSE(std::ifstream(state_file).good()) << c.what;
    }
}

}  // namespace
}  // namespace tarvin::control::x11
