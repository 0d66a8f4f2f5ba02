#pragma once
#include <string>

#include "control/action.h"
#include "control/geo.h"
#include "control/platform/clock.h"
#include "control/platform/input.h"
#include "base/result.h"

namespace tarvin::control {

// The longest text one `type` action may hold, in characters.
inline constexpr std::size_t max_type_chars = 10'000;

// Performs one action with a synthesizer made for it and discarded after it, keeping the
// activity watcher quiet meanwhile (QUIET_UNTIL, EXP_X, EXP_Y). Picture coordinates are
// mapped to the screen through `geo`. Blocks for the action's pauses. Answers the English
// sentence that reports what was done, or the first failure's text. Text is typed in short
// pieces, and typing ends early, failing, once STOP is set.
Result<std::string> act(InputFactory& input, Clock& clock, const Geo& geo, const Action& action);

// Writes `v` as the shortest decimal that reads back as the same double, with no
// exponent ("2", "1.5", "0.25").
std::string shortest_decimal(double v);

}  // namespace tarvin::control
