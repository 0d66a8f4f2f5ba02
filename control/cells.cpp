#include "control/cells.h"

namespace tarvin::control {

std::atomic<std::uint64_t> QUIET_UNTIL{0};
std::atomic<std::int64_t> EXP_X{0};
std::atomic<std::int64_t> EXP_Y{0};
std::atomic<bool> WATCH{false};

}  // namespace tarvin::control
