#pragma once
#include <chrono>
#include <cstdint>

namespace tarvin::control {

// Time and pauses, behind an interface so that tests run the sequences on a fake clock.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock milliseconds since the Unix epoch, truncated; 0 before the epoch.
    virtual std::uint64_t now_ms() = 0;

    // A monotonic reading for measuring intervals.
    virtual std::chrono::steady_clock::time_point mono() = 0;

    // Blocks the calling thread for `d`.
    virtual void sleep(std::chrono::nanoseconds d) = 0;
};

}  // namespace tarvin::control
