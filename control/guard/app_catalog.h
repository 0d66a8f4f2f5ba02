#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/guard/desktop_entry.h"

namespace tarvin::control {

// The terminals and password stores that the desktop entries installed on this system
// describe, looked up by a window's class, app id or application name.
class AppCatalog {
public:
    // Adds an entry unless one of the same id came before (earlier data directories win).
    void add(const DesktopEntry& e);

    // The kind of the application a window name belongs to; nothing when no entry names it.
    std::optional<AppKind> kind_of_window(std::string_view window_name) const;

    // Reads every applications/**/*.desktop under the data directories, in order; unreadable
    // files and directories are passed over.
    static AppCatalog read(const std::vector<std::filesystem::path>& data_dirs);

    // The same from the data directories that HOME, XDG_DATA_HOME and XDG_DATA_DIRS give.
    static AppCatalog read_installed();

private:
    std::vector<std::string> ids_;
    std::map<std::string, AppKind, std::less<>> kinds_;  // by lower-case window name
};

// The data directories where desktop entries live, most important first: XDG_DATA_HOME (or
// ~/.local/share), the user's and the system's Flatpak exports, then XDG_DATA_DIRS (or
// /usr/local/share:/usr/share). Empty arguments stand for unset variables.
std::vector<std::filesystem::path> data_dirs(std::string_view home, std::string_view xdg_data_home,
                                             std::string_view xdg_data_dirs);

}  // namespace tarvin::control
