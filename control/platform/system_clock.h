#pragma once
#include "control/platform/clock.h"

namespace tarvin::control {

// The real clocks of the standard library.
class SystemClock final : public Clock {
public:
    std::uint64_t now_ms() override;
    std::chrono::steady_clock::time_point mono() override;
    void sleep(std::chrono::nanoseconds d) override;
};

}  // namespace tarvin::control
