#pragma once
#include <string>

#include "control/action.h"
#include "control/activity/activity_gate.h"
#include "control/geo.h"
#include "control/guard/guard.h"
#include "control/platform/accessibility.h"
#include "control/platform/clock.h"
#include "control/platform/input.h"
#include "base/result.h"

namespace tarvin::control {

// The longest text one `type` action may hold, in characters.
inline constexpr std::size_t max_type_chars = 10'000;

// What an action came to: the English sentence that reports what was done and, when the guard
// stopped it before its end, why (what was done before is in `said`, empty for nothing).
struct Performed {
    std::string said;
    std::optional<Verdict> refused;
};

// Performs one action with a synthesizer made for it and discarded after it, keeping the
// activity watcher quiet meanwhile (the gate's quiet time and expected pointer). Picture
// coordinates are mapped to the screen through `geo`. Blocks for the action's pauses. Fails with
// the first failure's text. Text is typed in short pieces, and typing ends early, failing, once
// the gate has a stop requested; a wait ends at the stop.
//
// A typed text is looked for in the focused field through `access`, and the result says what of
// it the field shows where the field can be read.
//
// The guard is asked before every input event that could reach a terminal or password store,
// put text into a password field, or press a control that sends, pays or deletes; what it hands
// over ends the action, and what it asks the person about ends it too unless `confirmed` (the
// person said yes to this action already).
Result<Performed> act(InputFactory& input, Accessibility& access, Clock& clock, ActivityGate& gate, const Geo& geo,
                      const Action& action, Guard& guard, bool confirmed);

// Writes `v` as the shortest decimal that reads back as the same double, with no
// exponent ("2", "1.5", "0.25").
std::string shortest_decimal(double v);

}  // namespace tarvin::control
