#pragma once
#include "host/core/command_table.h"

namespace tarvin {

// The largest piece save_download_append takes, decoded.
inline constexpr std::size_t max_download_piece = std::size_t{16} << 20;

// Saving into Downloads: in one call, or for media too large for one message, in pieces
// (begin, append in order, finish; abort removes what was written).
Result<Json> save_download(Services& s, const Call& call);
Result<Json> save_download_begin(Services& s, const Call& call);
Result<Json> save_download_append(Services& s, const Call& call);
Result<Json> save_download_finish(Services& s, const Call& call);
Result<Json> save_download_abort(Services& s, const Call& call);

}  // namespace tarvin
