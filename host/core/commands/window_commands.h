#pragma once
#include "host/core/command_table.h"

namespace tarvin {

Result<Json> set_mode(Services& s, const Call& call);
Result<Json> frame(Services& s, const Call& call);

// The calling window's zoom, in percent of its natural size.
inline constexpr int zoom_min_percent = 50;
inline constexpr int zoom_max_percent = 300;
Result<Json> set_zoom(Services& s, const Call& call);

}  // namespace tarvin
