#pragma once
#include "host/core/command_table.h"

namespace tarvin {

// The longest title and body a notice carries, in characters; longer ones are cut with "…".
inline constexpr std::size_t notice_title_max = 80;
inline constexpr std::size_t notice_body_max = 200;

Result<Json> notify(Services& s, const Call& call);

}  // namespace tarvin
