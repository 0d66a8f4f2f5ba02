#include "control/guard/desktop_entry.h"

#include <algorithm>
#include <array>

namespace tarvin::control {

namespace {

// Trims spaces, tabs and carriage returns, the last so that CRLF files parse; an all-blank string
// gives an empty one.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Empty pieces are dropped: "a;;b;" split at ';' gives "a" and "b".
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at <= s.size();) {
        const std::size_t end = std::min(s.find(sep, at), s.size());
        if (end > at) out.push_back(s.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Words in the entry's texts that mark a store of passwords or keys.
constexpr std::array<std::string_view, 5> password_words = {"password", "passphrase", "credential", "keyring",
                                                            "vault"};

// Programs that only start another one: their name says nothing of the application.
constexpr std::array<std::string_view, 8> launchers = {"flatpak", "env", "sh", "bash", "snap",
                                                       "dbus-launch", "gapplication", "exec"};

// The first word of an Exec line, unquoted, without its directory.
std::string program_of(std::string_view exec) {
    exec = trim(exec);
    std::string_view first;
    // A quoted program runs to the closing quote, or to the end when there is none.
    if (!exec.empty() && exec.front() == '"') {
        const auto close = exec.find('"', 1);
        first = exec.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    } else {
        first = exec.substr(0, exec.find_first_of(" \t"));
    }
    // For example, "/usr/bin/foot -e" gives "foot".
    const auto slash = first.rfind('/');
    return std::string(slash == std::string_view::npos ? first : first.substr(slash + 1));
}

}  // namespace

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Reads key=value lines of the [Desktop Entry] group, then picks the kind from Categories or
// password words and gathers window names from id, StartupWMClass, Exec's program and Name.
std::optional<DesktopEntry> parse_desktop_entry(std::string_view text, std::string id) {
    DesktopEntry e;
    e.id = std::move(id);
    bool found = false, inside = false;
    for (std::string_view line : split(text, '\n')) {
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other group header ends the group; a later [Desktop Entry] header enters it
            // again.
            inside = line == "[Desktop Entry]";
            found = found || inside;
            continue;
        }
        if (!inside) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        // Keys must match exactly, so localized keys such as Name[de] are passed over; a repeated
        // key overwrites the earlier value.
        const std::string value(trim(line.substr(eq + 1)));
        if (key == "Name") e.name = value;
        else if (key == "GenericName") e.generic_name = value;
        else if (key == "Comment") e.comment = value;
        else if (key == "Keywords") e.keywords = value;
        else if (key == "Categories") e.categories = value;
        else if (key == "StartupWMClass") e.wm_class = value;
        else if (key == "Exec") e.exec = value;
        else if (key == "Hidden") e.hidden = value == "true";
    }
    if (!found) return std::nullopt;
    return e;
}

AppKind kind_of(const DesktopEntry& e) {
    const auto categories = split(e.categories, ';');
    const auto has = [&](std::string_view c) { return std::ranges::find(categories, c) != categories.end(); };
    // TerminalEmulator is tested first, so an entry that is both comes out a terminal.
    if (has("TerminalEmulator")) return AppKind::terminal;
    if (has("Security")) return AppKind::password_store;
    // Words are matched as substrings of the joined lower-cased texts, so "Passwords" hits
    // "password"; Comment is not searched.
    const std::string words = ascii_lower(e.keywords + ";" + e.generic_name + ";" + e.name);
    for (std::string_view w : password_words)
        if (words.find(w) != std::string::npos) return AppKind::password_store;
    return AppKind::ordinary;
}

std::vector<std::string> window_names(const DesktopEntry& e) {
    std::vector<std::string> out;
    const auto add = [&](std::string_view n) {
        std::string lower = ascii_lower(trim(n));
        if (!lower.empty() && std::ranges::find(out, lower) == out.end()) out.push_back(std::move(lower));
    };
    add(e.id);
    // For example, the id "org.gnome.Terminal" also adds "terminal".
    if (const auto dot = e.id.rfind('.'); dot != std::string::npos) add(std::string_view(e.id).substr(dot + 1));
    add(e.wm_class);
    // The launcher test compares the program name as it stands, before lower-casing.
    if (const std::string program = program_of(e.exec); std::ranges::find(launchers, program) == launchers.end())
        add(program);
    add(e.name);
    return out;
}

}  // namespace tarvin::control
