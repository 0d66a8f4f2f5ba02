#pragma once
#include <array>
#include <string>

namespace tarvin {

// Settings fixed when the program is built; `from_build` reads them, tests make their own.
struct Config {
    std::string name;
    std::string version;
    std::string identifier;
    std::string link_scheme;
    std::string base_url;  // scheme and host, no trailing slash
    std::array<std::string, 2> key_prefixes;

    static Config from_build();
    // "scheme://host[:port]" of the base URL, for the page security policy.
    std::string service_origin() const;
};

}  // namespace tarvin
