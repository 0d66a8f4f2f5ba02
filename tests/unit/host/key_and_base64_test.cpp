/*
 * Unit tests for account-key validation and for strict base64. valid_key is checked against a
 * table of keys built from a forty-character hex string and the two accepted prefixes. base64 is
 * checked by round-trips over growing byte vectors and by a list of texts the decoder must refuse.
 */
#include <gtest/gtest.h>

#include "host/core/account_key.h"
#include "base/base64.h"

namespace tarvin {
namespace {

// Both spellings are passed to valid_key, so a key may start with either; case still matters, as
// the upper-case and "tk_test_" rows show.
const std::array<std::string, 2> prefixes = {"tk_live_", "tk-live-"};

TEST(ValidKey, FormIsPrefixAndFortyHexDigitsInFortyEightBytes) {
    // Forty characters in both letter cases, so the table shows hex letters pass in either case;
    // with an eight-byte prefix a valid key is 48 bytes, and one byte fewer or more fails.
    const std::string hex40 = "0123456789abcdefABCDEF0123456789aBcDeF01";
    struct Case {
        std::string key;
        bool valid;
    } cases[] = {
        {"tk_live_" + hex40, true},
        {"tk-live-" + hex40, true},
        {"tk_live_" + std::string(40, 'F'), true},
        {"tk_live_" + hex40.substr(1), false},
        {"tk_live_" + hex40 + "a", false},
        {"TK_LIVE_" + hex40, false},
        {"tk_test_" + hex40, false},
        {"tk_live_" + hex40.substr(0, 39) + "g", false},
        {"tk_live_" + std::string(20, 'a') + "۱۲۳۴۵۶۷۸۹۰", false},  // Persian digits: not hex, and 48 bytes no more
    };
    for (const auto& c : cases) EXPECT_EQ(valid_key(c.key, prefixes), c.valid) << c.key;
}

TEST(Base64, RoundTripsEveryTailLength) {
    std::vector<std::uint8_t> bytes;
    // Lengths 0 through 6 hit every remainder modulo 3 at least twice, so each padding form (none,
    // one "=", two "=") is round-tripped, the empty input included; bytes from 0xF0 upward keep
    // the high bits set.
    for (int n = 0; n < 7; ++n) {
        const auto text = base64_encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        const auto back = base64_decode(text);
        ASSERT_TRUE(back.ok()) << text;
        EXPECT_EQ(back.value(), bytes);
        bytes.push_back(static_cast<std::uint8_t>(0xF0 + n));
    }
    // "Many" is four bytes, one past a full group of three, so its last group ends in two "=".
    EXPECT_EQ(base64_encode(std::vector<std::uint8_t>{'M', 'a', 'n', 'y'}), "TWFueQ==");
}

TEST(Base64, DecodingIsStrict) {
    const char* refused[] = {
        "TWFueQ",       // padding missing
        "TWFueQ=",      // padding short
        "TWE=\n",       // line break
        "TW Fu",        // white space
        "TWFueR==",     // bits left over after the last byte
        "TWF=",         // bits left over with one "="
        "TW=u",         // "=" inside
        "TWFu====",     // too much padding
        "TWFu-_==",     // URL-safe alphabet
    };
    for (const char* text : refused) EXPECT_FALSE(base64_decode(text).ok()) << text;
    EXPECT_EQ(base64_decode("TWFu").value(), (std::vector<std::uint8_t>{'M', 'a', 'n'}));
    // Empty text decodes without error, unlike every malformed row above.
    EXPECT_TRUE(base64_decode("").ok());
}

}  // namespace
}  // namespace tarvin
