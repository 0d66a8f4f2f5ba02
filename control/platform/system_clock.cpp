/*
 * Reads the wall clock and the monotonic clock from std::chrono and sleeps the calling thread.
 */
#include "control/platform/system_clock.h"

#include <thread>

namespace tarvin::control {

std::uint64_t SystemClock::now_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // A wall clock set before the epoch gives a negative count, which is clamped to 0 because the
    // result is unsigned.
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::chrono::steady_clock::time_point SystemClock::mono() { return std::chrono::steady_clock::now(); }

void SystemClock::sleep(std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); }

}  // namespace tarvin::control
