/*
 * Checks decode_action, which turns a JSON action object into an Action record of kind,
 * coordinates, text and numbers. Decoding is tested both from raw text and from an already parsed
 * nlohmann value, and both must give the same record. A second table lists input that must be
 * refused, matching a fragment of the error text. Other tests pin down how strictly kinds, field
 * types, integer ranges and duplicate members are checked.
 */
#include "control/action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tarvin::control {
namespace {

using ::testing::HasSubstr;
using Type = Action::Type;

// Only kind and coordinates are set; all other fields keep their defaults, so comparing with a
// decoded action also checks that decoding left them untouched.
Action make(Type t, std::int32_t x, std::int32_t y) {
    Action a;
    a.type = t;
    a.x = x;
    a.y = y;
    return a;
}

TEST(DecodeAction, EveryKind) {
    Action drag = make(Type::drag, 1, 2);
    // Both ends of the i32 range must pass unchanged.
    drag.x2 = -3;
    drag.y2 = 2147483647;
    Action type;
    type.type = Type::type;
    // The `text` member must come through as its UTF-8 bytes, including non-Latin script.
    type.text = "سلام";
    Action key;
    key.type = Type::key;
    // For key actions the `keys` member is stored in `text`, and for scroll actions `direction` is
    // stored there too.
    key.text = "cmd+c";
    Action scroll = make(Type::scroll, 4, 5);
    scroll.text = "down";
    scroll.amount = -2;
    Action wait;
    wait.type = Type::wait;
    wait.seconds = 2;
    // Builds the click that all the target cases share, with only `target` differing.
    const auto aimed = [&](std::string target) {
        Action a = make(Type::click, 640, 400);
        a.target = std::move(target);
        return a;
    };

    const struct {
        std::string_view json;
        Action want;
    } cases[] = {
        {R"({"type":"click","x":640,"y":400,"target":"the Send button"})", aimed("the Send button")},
        {R"({"y":-1,"x":0,"type":"double_click"})", make(Type::double_click, 0, -1)},
        {R"({"type":"right_click","x":1,"y":2,"x2":"ignored"})", make(Type::right_click, 1, 2)},
        {R"({"type":"move","x":-2147483648,"y":7})", make(Type::move, -2147483648, 7)},
        {R"({"type":"drag","x":1,"y":2,"x2":-3,"y2":2147483647})", drag},
        {R"({"type":"type","text":"سلام"})", type},
        {R"({"type":"key","keys":"cmd+c","target":{"nested":[1,2]}})", key},
        {R"({"type":"scroll","x":4,"y":5,"direction":"down","amount":-2})", scroll},
        {R"({"type":"wait","seconds":2})", wait},
        // Unlisted members may repeat; only the kind's own are counted. `target` is read when it
        // is a text, the last one as JSON readers keep it.
        {R"({"type":"click","x":640,"y":400,"target":"a","target":"b"})", aimed("b")},
    };
    for (const auto& c : cases) {
        // Every case is decoded twice, from the text and from the parsed value, and both must
        // equal `want`.
        auto a = decode_action(c.json);
        ASSERT_TRUE(a.ok()) << c.json << ": " << a.error();
        EXPECT_EQ(*a, c.want) << c.json;
        auto from_value = decode_action(nlohmann::json::parse(c.json));
        ASSERT_TRUE(from_value.ok()) << c.json;
        EXPECT_EQ(*from_value, c.want) << c.json;
    }
}

// Each message is matched as a substring, so a case pins only the part of the wording that it
// lists.
TEST(DecodeAction, Refusals) {
    const struct {
        std::string_view json;
        std::string_view message;
    } cases[] = {
        {R"({"type":"ask_user","question":"?"})", "unknown variant `ask_user`, expected one of `click`"},
        {R"({"type":"handover"})", "unknown variant `handover`"},
        {R"({"type":"Click","x":1,"y":1})", "unknown variant `Click`"},
        {R"({"x":1,"y":1})", "missing field `type`"},
        {R"({"type":7})", "invalid type: integer `7`, expected a string for field `type`"},
        {R"({"type":"click","x":1})", "missing field `y`"},
        {R"({"type":"drag","x":1,"y":1,"x2":3})", "missing field `y2`"},
        {R"({"type":"click","x":1.5,"y":1})", "invalid type: floating point `1.5`, expected i32 for field `x`"},
        {R"({"type":"click","x":1.0,"y":1})", "invalid type: floating point `1.0`, expected i32"},
        {R"({"type":"click","x":"1","y":1})", "invalid type: string \"1\", expected i32"},
        {R"({"type":"click","x":2147483648,"y":1})", "invalid value: integer `2147483648`, expected i32"},
        {R"({"type":"click","x":1,"y":-2147483649})", "invalid value: integer `-2147483649`, expected i32"},
        {R"({"type":"click","x":null,"y":1})", "invalid type: null, expected i32"},
        {R"({"type":"type","text":5})", "invalid type: integer `5`, expected a string for field `text`"},
        {R"({"type":"key","keys":["cmd","c"]})", "invalid type: sequence, expected a string for field `keys`"},
        {R"({"type":"scroll","x":1,"y":1,"direction":"up","amount":2.5})", "expected i32 for field `amount`"},
        {R"({"type":"wait","seconds":"2"})", "invalid type: string \"2\", expected f64 for field `seconds`"},
        {R"({"type":"wait","seconds":true})", "invalid type: boolean `true`, expected f64"},
        {R"(["click",1,2])", "invalid type: sequence, expected an action object"},
        {R"({"type":"click","x":1,"y":2,"x":3})", "duplicate field `x`"},
        {R"({"type":"click","type":"click","x":1,"y":2})", "duplicate field `type`"},
        {R"({"type":"click","x":1,)", "parse error"},
    };
    // Only the text path is checked here: parsing a document into a value already collapses
    // duplicate members and fails on broken syntax.
    for (const auto& c : cases) {
        auto a = decode_action(c.json);
        ASSERT_FALSE(a.ok()) << c.json;
        EXPECT_THAT(a.error(), HasSubstr(std::string(c.message))) << c.json;
    }
}

TEST(DecodeAction, DuplicatesInsideNestedValuesAreNotTheAction) {
    // A repeat inside a nested value, here within an object-valued `target`, is not a repeat of
    // one of the action's members, and the target itself is not read because it is not a text.
    auto a = decode_action(std::string_view(R"({"type":"key","keys":"enter","target":{"k":1,"k":2}})"));
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(a->text, "enter");
}

}  // namespace
}  // namespace tarvin::control
