// The action decoder's two entry points agree: the text decoder, and the decoder of a value
// that the bridge has parsed (which refuses repeated members anywhere).
#include <nlohmann/json.hpp>

#include "control/action.h"
#include "host/core/bridge.h"
#include "host/core/strict_json.h"
#include "tests/fuzz/check.h"

using namespace tarvin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text_of(data, size);
    const auto from_text = control::decode_action(text);

    if (const auto strict = parse_strict_json(text, max_message_depth)) {
        const auto from_value = control::decode_action(*strict);
        fuzz::check(from_value.ok() == from_text.ok(), "both entry points accept or refuse alike");
        if (from_value.ok()) fuzz::check(*from_value == *from_text, "both decode the same action");
        else fuzz::check(from_value.error() == from_text.error(), "both refuse with the same message");
    }
    if (from_text.ok()) {
        // Accepted text may repeat only members that the action does not use; the parser that
        // keeps the last of them then gives the same action.
        const auto plain = nlohmann::json::parse(text, nullptr, false);
        fuzz::check(!plain.is_discarded(), "accepted text is JSON");
        const auto from_plain = control::decode_action(plain);
        fuzz::check(from_plain.ok() && *from_plain == *from_text, "repeated members never change the action");
    }
    return 0;
}
