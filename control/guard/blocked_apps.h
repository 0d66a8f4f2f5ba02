#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "control/guard/app_catalog.h"
#include "control/platform/clock.h"
#include "control/records.h"

namespace tarvin::control {

// Tells the windows of terminals and password stores, which no input may reach: by the desktop
// entries of the system (read again once a minute, so newly installed applications count) and
// by the list of names (control/guard/guard_words.h) for applications without an entry.
// Thread-safe.
class BlockedApps {
public:
    using Reader = std::function<AppCatalog()>;
    static constexpr std::chrono::minutes reread{1};

    BlockedApps(Reader read, Clock& clock) : read_(std::move(read)), clock_(clock) {}

    // The name by which the window is blocked; nothing when it is not.
    std::optional<std::string> blocked(const WindowInfo& w);

private:
    std::shared_ptr<const AppCatalog> catalog();

    Reader read_;
    Clock& clock_;
    std::mutex mutex_;  // guards the two below
    std::shared_ptr<const AppCatalog> catalog_;
    std::chrono::steady_clock::time_point read_at_;
};

}  // namespace tarvin::control
