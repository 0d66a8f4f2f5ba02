#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "control/platform/x11/x11_connection.h"
#include "base/handle.h"
#include "base/result.h"

namespace tarvin::control::portal {

// The desktop's clipboard as text, reached through XWayland, whose selections the compositor
// bridges to and from Wayland clients. A thread of its own answers the requests of other
// clients for as long as this object holds the clipboard. Safe to use from any thread.
class XClipboard {
public:
    // `display` as for XOpenDisplay; empty means $DISPLAY.
    static Result<std::unique_ptr<XClipboard>> open(const std::string& display);
    ~XClipboard();

    // The clipboard's text now; nothing when it is empty or holds no text.
    std::optional<std::string> text(std::chrono::milliseconds within);

    // Takes the clipboard over with `text`, or lets it go when nothing is given.
    void set(std::optional<std::string> text);

    // How many times another client has read the text this object serves, and how many times
    // one has asked which forms it has (as the compositor does when it takes over a new
    // clipboard for its Wayland clients).
    std::uint64_t served() const;
    std::uint64_t offered() const;

private:
    XClipboard(std::unique_ptr<x11::Connection> conn, Fd wake_fd);
    void run(std::stop_token stop);
    void handle_events();
    void wake();

    std::unique_ptr<x11::Connection> conn_;  // used by the thread only
    Fd wake_fd_;
    unsigned long window_ = 0;
    unsigned long clipboard_ = 0, targets_ = 0, utf8_ = 0, property_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Asked of the thread.
    bool want_read_ = false;
    std::optional<std::optional<std::string>> want_set_;
    // Answered by the thread.
    std::uint64_t reads_done_ = 0;
    std::optional<std::string> read_result_;
    std::optional<std::string> serving_;
    std::uint64_t served_ = 0;
    std::uint64_t offered_ = 0;
    std::uint64_t sets_done_ = 0;
    std::jthread thread_;
};

}  // namespace tarvin::control::portal
