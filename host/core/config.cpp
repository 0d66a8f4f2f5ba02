/*
 * Builds the configuration from build-time macros and derives the service origin from the base
 * URL.
 */
#include "host/core/config.h"

#include "tarvin_build_config.h"

namespace tarvin {

Config Config::from_build() {
    return Config{
        .name = TARVIN_NAME,
        .version = TARVIN_VERSION,
        .identifier = TARVIN_IDENTIFIER,
        .link_scheme = TARVIN_LINK_SCHEME,
        .base_url = TARVIN_BASE_URL,
        .key_prefixes = {TARVIN_KEY_PREFIX_1, TARVIN_KEY_PREFIX_2},
    };
}

std::string Config::service_origin() const {
    const auto scheme_end = base_url.find("://");
    if (scheme_end == std::string::npos) return base_url;
    const auto path = base_url.find('/', scheme_end + 3);
    return path == std::string::npos ? base_url : base_url.substr(0, path);
}

}  // namespace tarvin
