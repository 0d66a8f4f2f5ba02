#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tarvin::control {

// Messages of sway's IPC socket: a magic text, the payload's length and the message type
// (both 32-bit, in the machine's order), then the payload.
namespace sway_type {
inline constexpr std::uint32_t run_command = 0;
inline constexpr std::uint32_t get_outputs = 3;
inline constexpr std::uint32_t get_tree = 4;
inline constexpr std::uint32_t get_config = 12;
}  // namespace sway_type

// The longest answer taken; a window tree of hundreds of windows is a few megabytes.
inline constexpr std::size_t sway_max_reply = std::size_t{32} << 20;

std::string sway_request(std::uint32_t type, std::string_view payload);

// Where an answer's bytes come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `n` bytes that arrive before `deadline`; 0 when none came by then, the peer
    // closed or the read failed.
    virtual std::size_t read_some(char* into, std::size_t n, std::chrono::steady_clock::time_point deadline) = 0;
};

// Reads one answer of type `type`: refused when its header is not sway's, its length is above
// `max_reply` (before anything is allocated for it), or the whole of it has not arrived by
// `deadline`.
Result<std::string> read_sway_reply(ByteSource& from, std::uint32_t type,
                                    std::chrono::steady_clock::time_point deadline,
                                    std::size_t max_reply = sway_max_reply);

}  // namespace tarvin::control
