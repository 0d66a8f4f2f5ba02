/*
 * Builds a map from lower-case window names to application kinds out of the desktop files under
 * the given data directories, and answers lookups in it. read walks each directory's applications
 * tree, sorts the files, derives each file's id from its path and passes each parsed entry to add,
 * which keeps only the first entry of an id. read_installed takes the directories from the
 * environment through data_dirs.
 */
#include "control/guard/app_catalog.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarvin::control {

namespace fs = std::filesystem;

void AppCatalog::add(const DesktopEntry& e) {
    if (std::ranges::find(ids_, e.id) != ids_.end()) return;
    // The id is recorded before the hidden check, so a hidden entry also shuts out later entries
    // of the same id.
    ids_.push_back(e.id);
    if (e.hidden) return;
    const AppKind kind = kind_of(e);
    // A name shared by an ordinary application and a terminal or password store counts as the latter.
    for (const std::string& name : window_names(e)) {
        auto [it, added] = kinds_.try_emplace(name, kind);
        // try_emplace keeps the first kind; only a later non-ordinary kind replaces it.
        if (!added && kind != AppKind::ordinary) it->second = kind;
    }
}

std::optional<AppKind> AppCatalog::kind_of_window(std::string_view window_name) const {
    // Keys are stored lower-case, so the lookup lower-cases the name too.
    const auto it = kinds_.find(ascii_lower(window_name));
    if (it == kinds_.end()) return std::nullopt;
    return it->second;
}

AppCatalog AppCatalog::read(const std::vector<fs::path>& data_dirs) {
    AppCatalog catalog;
    for (const fs::path& dir : data_dirs) {
        const fs::path apps = dir / "applications";
        std::error_code ec;
        std::vector<fs::path> files;
        // Any iteration error, including a missing directory, ends the walk of that directory
        // without failing the read.
        for (fs::recursive_directory_iterator it(apps, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        // Sorting makes the order, and so which file of an id wins, independent of directory
        // order.
        std::ranges::sort(files);
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            if (!in) continue;
            std::ostringstream text;
            text << in.rdbuf();
            // For example, applications/kde/org.foo.desktop gives "kde/org.foo", then
            // "kde-org.foo".
            std::string id = file.lexically_relative(apps).replace_extension().generic_string();
            std::ranges::replace(id, '/', '-');
            if (auto e = parse_desktop_entry(text.str(), std::move(id))) catalog.add(*e);
        }
    }
    return catalog;
}

AppCatalog AppCatalog::read_installed() {
    const auto env = [](const char* name) -> std::string_view {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    return read(data_dirs(env("HOME"), env("XDG_DATA_HOME"), env("XDG_DATA_DIRS")));
}

std::vector<fs::path> data_dirs(std::string_view home, std::string_view xdg_data_home, std::string_view xdg_data_dirs) {
    std::vector<fs::path> out;
    const fs::path user_data = !xdg_data_home.empty() ? fs::path(xdg_data_home)
                               : !home.empty()        ? fs::path(home) / ".local/share"
                                                      : fs::path();
    if (!user_data.empty()) {
        out.push_back(user_data);
        out.push_back(user_data / "flatpak/exports/share");
    }
    // The system Flatpak exports are listed whatever the environment says.
    out.emplace_back("/var/lib/flatpak/exports/share");
    const std::string_view system = xdg_data_dirs.empty() ? "/usr/local/share:/usr/share" : xdg_data_dirs;
    // The `<=` lets the last segment, after the final colon, be read; empty segments and paths
    // already listed are skipped.
    for (std::size_t at = 0; at <= system.size();) {
        const std::size_t end = std::min(system.find(':', at), system.size());
        const fs::path p(system.substr(at, end - at));
        if (!p.empty() && std::ranges::find(out, p) == out.end()) out.push_back(p);
        at = end + 1;
    }
    return out;
}

}  // namespace tarvin::control
