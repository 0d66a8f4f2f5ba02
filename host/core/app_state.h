#pragma once
#include <cstdint>
#include <mutex>
#include <optional>

#include "control/geo.h"
#include "host/core/partial_downloads.h"

namespace tarvin {

// A value behind its own lock, held only while the value is copied in or out.
template <class T>
class Locked {
public:
    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

// What native commands keep between calls.
struct AppState {
    Locked<std::optional<control::Geo>> geo;
    Locked<std::optional<std::int64_t>> front_pid;
    PartialDownloads downloads;
};

}  // namespace tarvin
