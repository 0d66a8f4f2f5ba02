/*
 * Tests parse_strict_json, called with a second argument of 8, on inputs the underlying parser
 * would handle loosely: raw NUL bytes, a leading byte-order mark and unpaired UTF-16 surrogate
 * escapes. Each row gives either the value expected or a refusal whose reason must start with the
 * given text. An empty reason only requires that the text be refused.
 */
#include "host/core/strict_json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarvin {
namespace {

using Json = nlohmann::json;
using namespace std::string_literals;

// U+FFFD, U+1F600 and U+FEFF in UTF-8.
const std::string replacement = "\xEF\xBF\xBD";
const std::string grin = "\xF0\x9F\x98\x80";
const std::string bom = "\xEF\xBB\xBF";

// Bytes the parser beneath would end early or skip, and the surrogate escapes that pages'
// JSON.stringify writes for a string cut inside a pair.
TEST(StrictJson, NulBytesByteOrderMarksAndLoneSurrogates) {
    // The rows use the `s` suffix wherever a NUL is embedded, since a plain character pointer
    // would end the text at the first NUL and the parser would never see the rest.
    struct Case {
        const char* what;
        std::string text;
        std::optional<Json> value;  // nothing: refused, with `error` at the start of the reason
        std::string error = {};
    } cases[] = {
        {"a second message after a NUL", "{\"command\":\"a\"}\0{\"command\":\"b\"}"s, {}, "a NUL byte"},
        {"a NUL at the end", "{\"a\":1}\0"s, {}, "a NUL byte"},
        {"a NUL first", "\0{}"s, {}, "a NUL byte"},
        {"a NUL inside a string", "[\"a\0b\"]"s, {}, "a NUL byte"},
        {"an escaped NUL is a character", R"(["a\u0000b"])", Json::array({"a\0b"s})},
        {"a byte-order mark first", bom + R"({"a":1})", {}, "a byte-order mark"},
        {"U+FEFF inside a string", "[\"" + bom + "\"]", Json::array({bom})},
        {"U+FEFF escaped", R"(["\ufeff"])", Json::array({bom})},
        {"a high surrogate alone", R"(["\ud83d"])", Json::array({replacement})},
        {"a low surrogate alone", R"(["\uDE00"])", Json::array({replacement})},
        {"a pair", R"(["\ud83d\ude00"])", Json::array({grin})},
        {"a pair the wrong way round", R"(["\ude00\ud83d"])", Json::array({replacement + replacement})},
        {"a high surrogate before a pair", R"(["\ud83d\ud83d\ude00"])", Json::array({replacement + grin})},
        {"a high surrogate before a letter", R"(["\ud83dx\u0041"])", Json::array({replacement + "xA"})},
        {"a high surrogate before another escape", R"(["\ud83d\u0041"])", Json::array({replacement + "A"})},
        {"a high surrogate at the text's end", R"(["a\ud83d"])", Json::array({"a" + replacement})},
        {"a lone surrogate in a key", R"({"\ud800":1})", Json{{replacement, 1}}},
        {"an escaped backslash before u", R"(["\\ud83d"])", Json::array({R"(\ud83d)"})},
        {"an escaped backslash before a lone surrogate", R"(["\\\ud83d"])", Json::array({"\\" + replacement})},
        {"a surrogate escape outside a string", R"([\ud800])", {}, ""},
        {"a cut escape", R"(["\ud83)", {}, ""},
        {"a cut pair", R"(["\ud83d\ude0"])", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = parse_strict_json(c.text, 8);
        if (c.value) {
            ASSERT_TRUE(parsed) << parsed.error();
            EXPECT_EQ(*parsed, *c.value);
        } else {
            ASSERT_FALSE(parsed) << parsed->dump();
            EXPECT_TRUE(parsed.error().starts_with(c.error)) << parsed.error();
        }
    }
}

}  // namespace
}  // namespace tarvin
