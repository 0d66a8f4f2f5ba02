/*
 * Frames requests for sway's IPC socket and reads one answer back, checking its 14-byte header
 * before taking the body from a ByteSource, all against one deadline.
 */
#include "control/sway/sway_message.h"

#include <algorithm>
#include <cstring>

namespace tarvin::control {

namespace {
constexpr char magic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t header_size = sizeof magic + 8;
// The answer's storage grows with what has arrived, so that a length the peer only claims
// costs nothing.
constexpr std::size_t growth = std::size_t{1} << 20;

bool read_exactly(ByteSource& from, char* into, std::size_t n, std::chrono::steady_clock::time_point deadline) {
    while (n > 0) {
        const std::size_t got = from.read_some(into, n, deadline);
        // A source that reports more bytes than were asked for is treated as a failed read, the
        // same as one that returns none.
        if (got == 0 || got > n) return false;
        into += got, n -= got;
    }
    return true;
}
}  // namespace

std::string sway_request(std::uint32_t type, std::string_view payload) {
    std::string out(magic, sizeof magic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    // Length and type are copied as raw bytes, so they go out in this machine's byte order, which
    // is the order the socket expects.
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(reinterpret_cast<const char*>(&type), 4);
    out.append(payload);
    return out;
}

Result<std::string> read_sway_reply(ByteSource& from, std::uint32_t type,
                                    std::chrono::steady_clock::time_point deadline, std::size_t max_reply) {
    char header[header_size];
    if (!read_exactly(from, header, sizeof header, deadline))
        return fail(ErrorKind::timed_out, "sway did not answer in time");
    if (std::memcmp(header, magic, sizeof magic) != 0)
        return fail(ErrorKind::unavailable, "sway's answer is not an IPC message");
    std::uint32_t length = 0, answered = 0;
    std::memcpy(&length, header + sizeof magic, 4);
    std::memcpy(&answered, header + sizeof magic + 4, 4);
    if (answered != type) return fail(ErrorKind::unavailable, "sway answered another question");
    if (length > max_reply) return fail(ErrorKind::unavailable, "sway's answer is too long");
    std::string body;
    // The body grows by at most growth (1 MiB) per turn: a 2.5 MiB answer is read into 1, then 2,
    // then 2.5 MiB of storage, each read waiting until the same deadline.
    while (body.size() < length) {
        const std::size_t have = body.size();
        body.resize(std::min<std::size_t>(length, have + growth));
        if (!read_exactly(from, body.data() + have, body.size() - have, deadline))
            return fail(ErrorKind::timed_out, "sway did not answer in time");
    }
    return body;
}

}  // namespace tarvin::control
