#pragma once
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace tarvin {

// Parses JSON text into a value in one pass, refusing text that nests more than `max_depth`
// arrays and objects (the outermost counts as one) or that names a member twice in any
// object, so that nothing which later walks the value recursively can be driven too deep
// and no member is silently replaced by a later one. Strings are moved out of the parser,
// not copied, so a large string is held once.
//
// A NUL byte anywhere and a leading byte-order mark are refused (the parser underneath would
// end the text at the first and skip the second). A `\u` escape of a lone UTF-16 surrogate,
// which JavaScript's JSON.stringify writes for a string cut inside a pair, reads as U+FFFD,
// as browsers' own decoders read it.
Result<nlohmann::json> parse_strict_json(std::string_view text, std::size_t max_depth);

}  // namespace tarvin
