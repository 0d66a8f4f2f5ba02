#pragma once
#include <atomic>
#include <cstdint>

namespace tarvin::control {

// What the action performer, the `watch` command, the stop command and the activity watcher
// share, each on its own thread. The host owns one beside the platform and hands it to them.
// Every value is written with sequentially consistent exchanges and read with plain loads; no
// ordering between them is relied on.
class ActivityGate {
public:
    // Wall-clock milliseconds since the Unix epoch before which the watcher ignores all input
    // that is not surely the person's.
    void set_quiet_until(std::uint64_t epoch_ms) { quiet_until_.exchange(epoch_ms); }
    std::uint64_t quiet_until() const { return quiet_until_.load(); }

    // Where the pointer is expected to be, in global screen points.
    void expect_pointer(std::int32_t x, std::int32_t y) {
        expected_x_.exchange(x);
        expected_y_.exchange(y);
    }
    // 64-bit, so that distances from a 32-bit point cannot overflow.
    std::int64_t expected_x() const { return expected_x_.load(); }
    std::int64_t expected_y() const { return expected_y_.load(); }

    // Whether the watcher is armed.
    void arm(bool on) { armed_.exchange(on); }
    bool armed() const { return armed_.load(); }

    // A stop was asked for (Esc twice, or the chat's stop): a long action ends at its next check.
    // Asked by the watcher and the stop command; cleared when the watcher is armed (see `watch`).
    void request_stop() { stop_.exchange(true); }
    void clear_stop() { stop_.exchange(false); }
    bool stop_requested() const { return stop_.load(); }

    // Set while the performer types a text without an Escape character: no key it presses is
    // then the Escape key, so the watcher counts Esc presses even in the quiet time.
    void set_typing(bool on) { typing_.exchange(on); }
    bool typing() const { return typing_.load(); }

private:
    std::atomic<std::uint64_t> quiet_until_{0};
    std::atomic<std::int64_t> expected_x_{0};
    std::atomic<std::int64_t> expected_y_{0};
    std::atomic<bool> armed_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> typing_{false};
};

}  // namespace tarvin::control
