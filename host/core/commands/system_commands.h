#pragma once
#include "host/core/command_table.h"

namespace tarvin {

// The prefixes open_url accepts: the service's base URL and a slash, and the macOS security
// settings link, compared byte for byte.
bool allowed_url(const Config& config, std::string_view url);
// A link from a reply that may go to the person's browser: http or https with a host, no
// credentials, no spaces or control characters, at most 2 048 bytes.
bool web_link(std::string_view url);

Result<Json> open_url(Services& s, const Call& call);
Result<Json> open_link(Services& s, const Call& call);
Result<Json> relaunch(Services& s, const Call& call);
Result<Json> app_version(Services& s, const Call& call);
Result<Json> platform_name(Services& s, const Call& call);

}  // namespace tarvin
