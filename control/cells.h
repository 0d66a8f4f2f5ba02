#pragma once
#include <atomic>
#include <cstdint>

namespace tarvin::control {

// The cells shared by the action performer, the `watch` command and the activity watcher.
// Each is written with sequentially consistent exchanges and read with plain loads; no
// ordering between them is relied on.

// Wall-clock milliseconds since the Unix epoch before which the watcher ignores all input.
extern std::atomic<std::uint64_t> QUIET_UNTIL;
// Where the pointer is expected to be, in global screen points (32-bit values).
extern std::atomic<std::int64_t> EXP_X;
extern std::atomic<std::int64_t> EXP_Y;
// Whether the watcher is armed.
extern std::atomic<bool> WATCH;
// A stop was asked for (Esc twice, or the chat's stop): a long action ends at its next check.
// Set by the watcher and `agent_stop`; cleared when the watcher is armed (see `watch`).
extern std::atomic<bool> STOP;
// Set while the performer types a text without an Escape character: no key it presses is then
// the Escape key, so the watcher counts Esc presses even in the quiet time.
extern std::atomic<bool> TYPING;

}  // namespace tarvin::control
