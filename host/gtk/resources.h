#pragma once
#include <cstddef>
#include <string_view>

namespace tarvin::gtk {

// One embedded page file, by the path it is served at.
struct Resource {
    std::string_view path;
    const unsigned char* data;
    std::size_t size;
};

extern const Resource resources[];
extern const std::size_t resource_count;

const Resource* find_resource(std::string_view path);
std::string_view mime_type_of(std::string_view path);

}  // namespace tarvin::gtk
