#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvin::control {

// What a desktop entry file (.desktop) says of an application, from its [Desktop Entry]
// group; localized keys are not read.
struct DesktopEntry {
    std::string id;  // the desktop file id: its path under applications/, '/' as '-', no ".desktop"
    std::string name, generic_name, comment, keywords, categories, wm_class, exec;
    bool hidden = false;  // Hidden=true: the entry deletes the application of that id

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

// Parses the file's text; nothing when it has no [Desktop Entry] group.
std::optional<DesktopEntry> parse_desktop_entry(std::string_view text, std::string id);

// What kind of application an entry describes, as far as input to it is concerned.
enum class AppKind { ordinary, terminal, password_store };
AppKind kind_of(const DesktopEntry& e);

// The names (lower case) by which the application's windows may go: the desktop file id and
// its last dotted part, StartupWMClass, the program that Exec runs, and the Name.
std::vector<std::string> window_names(const DesktopEntry& e);

// Lower-cases ASCII letters only (window classes and app ids are ASCII).
std::string ascii_lower(std::string_view s);

}  // namespace tarvin::control
