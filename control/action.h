#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"

namespace tarvin::control {

// One input action chosen by the service. Coordinates are pixels of the last capture.
struct Action {
    enum class Type { click, double_click, right_click, move, drag, type, key, scroll, wait };

    Type type = Type::click;
    std::int32_t x = 0, y = 0;    // every kind but type, key and wait
    std::int32_t x2 = 0, y2 = 0;  // drag: where it ends
    std::string text;             // type: the text; key: the combination; scroll: the direction
    std::int32_t amount = 0;      // scroll
    double seconds = 0;           // wait
    std::string target;           // any kind: the service's own name for what it acts on, if given

    friend bool operator==(const Action&, const Action&) = default;
};

// Decodes an action strictly: an unknown `type`, a missing member, or a member of the
// wrong JSON type (a fractional or out-of-range integer included) fails with the
// decoder's message. Members not listed for the kind are ignored, but for a `target` text,
// which any kind may carry.
Result<Action> decode_action(const nlohmann::json& value);

// The same from JSON text, which also refuses a listed member (or `type`) given twice.
Result<Action> decode_action(std::string_view json_text);

}  // namespace tarvin::control
