/*
 * Defines the shared cells, each starting at zero or false: no quiet time, watcher unarmed, no
 * stop asked.
 */
#include "control/cells.h"

namespace tarvin::control {

std::atomic<std::uint64_t> QUIET_UNTIL{0};
std::atomic<std::int64_t> EXP_X{0};
std::atomic<std::int64_t> EXP_Y{0};
std::atomic<bool> WATCH{false};
std::atomic<bool> STOP{false};
std::atomic<bool> TYPING{false};

}  // namespace tarvin::control
