/*
 * Looks through a colon-separated desktop list, entry by entry, for one that equals "kde" when
 * case is ignored.
 */
#include "control/platform/linux/desktop_name.h"

#include <algorithm>
#include <cctype>

namespace tarvin::control::linux_shared {

bool is_kde(std::string_view current_desktop) {
    while (!current_desktop.empty()) {
        const auto colon = current_desktop.find(':');
        const std::string_view name = current_desktop.substr(0, colon);
        // Only the entry's characters are lowered, and ranges::equal also needs equal lengths, so
        // "KDE" matches but "KDE5" does not.
        if (std::ranges::equal(name, std::string_view("kde"),
                               [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return true;
        if (colon == std::string_view::npos) break;
        current_desktop.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace tarvin::control::linux_shared
