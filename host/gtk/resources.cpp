/*
 * Looks up embedded page files by exact path with a linear scan, and names a MIME type from a
 * path's extension.
 */
#include "host/gtk/resources.h"

#include <array>
#include <utility>

namespace tarvin::gtk {

const Resource* find_resource(std::string_view path) {
    for (std::size_t i = 0; i < resource_count; ++i)
        if (resources[i].path == path) return &resources[i];
    return nullptr;
}

std::string_view mime_type_of(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> types = {{
        {".html", "text/html"}, {".js", "text/javascript"}, {".css", "text/css"},
        {".png", "image/png"}, {".svg", "image/svg+xml"}, {".woff2", "font/woff2"},
        {".json", "application/json"}, {".txt", "text/plain"}, {".jpg", "image/jpeg"},
        {".webp", "image/webp"},
    }};
    // The first matching suffix wins. A path with none of these, such as "/data.bin", is typed
    // application/octet-stream.
    for (const auto& [ext, type] : types)
        if (path.ends_with(ext)) return type;
    return "application/octet-stream";
}

}  // namespace tarvin::gtk
