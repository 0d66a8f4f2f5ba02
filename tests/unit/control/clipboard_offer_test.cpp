/*
 * Tests the clipboard offer used for typed text and for putting a saved copy back. content_targets
 * keeps only the content forms of a list of offered targets. A typed offer advertises its text
 * forms and a password-manager hint, but hands out the text only between open_paste and
 * close_paste, and counts each text it serves. A restored offer answers each saved form exactly as
 * it was saved and adds none of the typed-only forms.
 */
#include "control/input/clipboard_offer.h"

#include <gtest/gtest.h>

namespace tarvin::control {
namespace {

// Protocol targets, empty names and the typed marker are dropped, and a repeated form is kept
// once.
TEST(ContentTargets, KeepsTheFormsAndLeavesTheProtocolsOwnOut) {
    const struct {
        std::vector<std::string> offered;
        std::vector<std::string> kept;
    } cases[] = {
        {{"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "text/html", "UTF8_STRING", "image/png"},
         {"text/html", "UTF8_STRING", "image/png"}},
        {{"UTF8_STRING", "UTF8_STRING", "", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY", "INCR", "ATOM_PAIR"},
         {"UTF8_STRING"}},
        {{std::string(typed_marker), "text/plain"}, {"text/plain"}},
        {{"TARGETS"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(content_targets(c.offered), c.kept);
}

TEST(ClipboardOffer, TypedTextGoesOnlyWhileThePasteIsOpenAndIsMarkedSecret) {
    // Built from typed text, the offer lists the text forms plus the two marker targets checked
    // below.
    auto offer = ClipboardOffer::typed("سلام");
    EXPECT_TRUE(offer.is_typed());
    ASSERT_TRUE(offer.typed_text());
    EXPECT_EQ(*offer.typed_text(), "سلام");
    const auto targets = offer.targets();
    for (const char* t : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "TEXT", "x-kde-passwordManagerHint",
                          "application/x-tarvin-typed-text"})
        EXPECT_NE(std::find(targets.begin(), targets.end(), t), targets.end()) << t;
    EXPECT_EQ(std::find(targets.begin(), targets.end(), "STRING"), targets.end());  // Latin-1 cannot hold it

    // A clipboard manager reading at once gets nothing but the hint.
    EXPECT_FALSE(offer.answer("UTF8_STRING"));
    // The hint and the typed marker are answered even while the paste is closed.
    EXPECT_EQ(offer.answer("x-kde-passwordManagerHint")->data, "secret");
    EXPECT_EQ(offer.answer("application/x-tarvin-typed-text")->data, "1");

    offer.open_paste();
    const auto text = offer.answer("text/plain;charset=utf-8");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->data, "سلام");
    // Format 8 means the data is sent as 8-bit units.
    EXPECT_EQ(text->format, 8);
    // TEXT is answered as UTF8_STRING data.
    EXPECT_EQ(offer.answer("TEXT")->type, "UTF8_STRING");
    EXPECT_FALSE(offer.answer("image/png"));
    // Only the two texts served while open are counted; the hint, the marker and the refused
    // image/png are not.
    EXPECT_EQ(offer.served(), 2u);

    offer.close_paste();
    EXPECT_FALSE(offer.answer("UTF8_STRING"));
    // After closing, the text is refused again and the count stays the same.
    EXPECT_EQ(offer.served(), 2u);
}

TEST(ClipboardOffer, ARestoredCopyAnswersEveryFormAsItWasAndNothingMore) {
    // Each form holds a target, a type, a format and data; the image holds NUL bytes, and the last
    // form uses format 32.
    const ClipboardCopy copy{{{"UTF8_STRING", "UTF8_STRING", 8, "hi"},
                              {"text/html", "text/html", 8, "<b>hi</b>"},
                              {"image/png", "image/png", 8, std::string("\x89PNG\0\1", 6)},
                              {"x-special/list", "ATOM", 32, std::string(8, '\0')}}};
    auto offer = ClipboardOffer::restored(copy);
    EXPECT_FALSE(offer.is_typed());
    EXPECT_FALSE(offer.typed_text());
    EXPECT_EQ(offer.targets(), (std::vector<std::string>{"UTF8_STRING", "text/html", "image/png", "x-special/list"}));
    // Each saved form is answered exactly as it was saved.
    for (const ClipboardForm& f : copy.forms) EXPECT_EQ(offer.answer(f.target), f) << f.target;
    // Neither the hint nor the typed marker is added to a restored copy.
    EXPECT_FALSE(offer.answer("x-kde-passwordManagerHint"));
    EXPECT_FALSE(offer.answer("application/x-tarvin-typed-text"));
}

}  // namespace
}  // namespace tarvin::control
