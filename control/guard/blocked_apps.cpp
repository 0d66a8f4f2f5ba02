#include "control/guard/blocked_apps.h"

#include "control/guard/guard_words.h"

namespace tarvin::control {

// The catalog is handed out as a shared pointer, so a caller keeps a whole one while another
// thread replaces it.
std::shared_ptr<const AppCatalog> BlockedApps::catalog() {
    std::lock_guard lock(mutex_);
    const auto now = clock_.mono();
    // Read on first use and again once a minute has passed on the clock since the last read.
    if (!catalog_ || now - read_at_ >= reread) {
        catalog_ = std::make_shared<const AppCatalog>(read_());
        read_at_ = now;
    }
    return catalog_;
}

std::optional<std::string> BlockedApps::blocked(const WindowInfo& w) {
    const auto apps = catalog();
    std::vector<std::string_view> names(w.ids.begin(), w.ids.end());
    names.push_back(w.app);
    // The catalog is checked for every name before the name list is checked for any.
    for (std::string_view name : names) {
        if (name.empty()) continue;
        const auto kind = apps->kind_of_window(name);
        if (kind && *kind != AppKind::ordinary) return std::string(name);
    }
    for (std::string_view name : names)
        if (blocked_app_names().hits(name)) return std::string(name);
    return std::nullopt;
}

}  // namespace tarvin::control
