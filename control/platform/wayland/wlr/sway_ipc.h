#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tarvin::control::wlr {

// Asks sway one question over its IPC socket ($SWAYSOCK) and answers its reply's payload; fails
// where the compositor is not sway or the whole reply has not come within `within`.
Result<std::string> sway_ask(std::uint32_t type, std::string_view payload,
                             std::chrono::milliseconds within = std::chrono::milliseconds(1000));

}  // namespace tarvin::control::wlr
