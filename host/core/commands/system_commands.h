#pragma once
#include "host/core/command_table.h"

namespace tarvin {

// The prefixes open_url accepts: the service's base URL and a slash, and the macOS security
// settings link, compared byte for byte.
bool allowed_url(const Config& config, std::string_view url);

Result<Json> open_url(Services& s, const Call& call);
Result<Json> relaunch(Services& s, const Call& call);
Result<Json> app_version(Services& s, const Call& call);
Result<Json> platform_name(Services& s, const Call& call);

}  // namespace tarvin
