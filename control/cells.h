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

}  // namespace tarvin::control
