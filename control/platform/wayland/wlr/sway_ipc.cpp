#include "control/platform/wayland/wlr/sway_ipc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/handle.h"
#include "control/sway/sway_message.h"

namespace tarvin::control::wlr {

namespace {

class SocketSource final : public ByteSource {
public:
    explicit SocketSource(int fd) : fd_(fd) {}
    std::size_t read_some(char* into, std::size_t n, std::chrono::steady_clock::time_point deadline) override {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd pfd{fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return 0;
            const ssize_t r = ::read(fd_, into, n);
            if (r > 0) return static_cast<std::size_t>(r);
            if (r == 0 || (errno != EINTR && errno != EAGAIN)) return 0;
        }
    }

private:
    int fd_;
};

bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t w = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (w <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(w));
    }
    return true;
}

}  // namespace

Result<std::string> sway_ask(std::uint32_t type, std::string_view payload, std::chrono::milliseconds within) {
    const char* path = std::getenv("SWAYSOCK");
    if (!path || !*path) return fail(ErrorKind::unavailable, "no sway socket");
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof addr.sun_path)
        return fail(ErrorKind::unavailable, "sway's socket path is too long");
    std::strcpy(addr.sun_path, path);
    Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd || connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return fail(ErrorKind::unavailable, "sway's socket does not answer");
    const auto deadline = std::chrono::steady_clock::now() + within;
    if (!send_all(fd.get(), sway_request(type, payload))) return fail(ErrorKind::lost, "sway's socket does not answer");
    SocketSource source(fd.get());
    return read_sway_reply(source, type, deadline);
}

}  // namespace tarvin::control::wlr
