#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "control/geo.h"
#include "base/glib_handles.h"
#include "base/result.h"

namespace tarvin::control::portal {

// The monitor that the session casts: its PipeWire node and where it lies in the compositor's
// logical coordinates (the space of absolute pointer motion and of XWayland windows).
struct CastStream {
    std::uint32_t node = 0;
    Rect logical;
};

// The refusal text: the person cancelled the desktop's dialog or it was closed.
inline constexpr const char* refused = "the desktop's remote desktop dialog was cancelled";

// One remote desktop session of xdg-desktop-portal with the screen cast of one monitor (the
// cursor sent as metadata): the portal's dialog is the person's permission, and the session
// then lasts as long as this object, so later tasks do not ask again. Spoken over a private
// GDBus connection; every method may be called from any thread.
class PortalSession {
public:
    // Connects to the session bus and checks that the portal offers remote desktop.
    static Result<std::unique_ptr<PortalSession>> connect();
    ~PortalSession();

    // Shows the desktop's dialog and waits for the person's answer. Fails with `refused` when
    // it is cancelled or remote interaction was left off (a task needs input), or with the
    // portal's error. Does nothing once a session runs.
    Result<void> start();

    // Whether a session runs: the screen is shared and input allowed.
    bool running() const;
    // The running session's object path; empty when none runs.
    std::string id() const;
    std::optional<CastStream> stream() const;

    // A connection to the PipeWire daemon that may read the cast (a file descriptor the
    // caller owns).
    Result<int> open_pipewire_remote();

    // Input, in logical coordinates relative to the cast monitor for pointer motion; keys by
    // Linux input code (KEY_*, BTN_*) or by X keysym.
    Result<void> pointer_to(double x, double y);
    Result<void> pointer_button(std::int32_t code, bool down);
    Result<void> pointer_axis_discrete(bool horizontal, std::int32_t steps);
    Result<void> key_code(std::int32_t code, bool down);
    Result<void> key_sym(std::int32_t keysym, bool down);

    // Forgets the session after the compositor ended it (the cast stream closed).
    void lost();

private:
    explicit PortalSession(GObjectPtr<GDBusConnection> bus, std::uint32_t rd_version);
    // One portal request: calls `method` with `args` whose last member is the options
    // dictionary (given without its handle token) and waits for the Response signal.
    Result<VariantPtr> request(const char* iface, const char* method, GVariant* args_without_options,
                               GVariantBuilder* options, std::chrono::seconds within);
    Result<void> notify(const char* method, GVariant* args);
    struct Target {
        std::string handle;
        std::uint32_t node = 0;
    };
    // The session and stream that input goes to; fails unless input was allowed.
    Result<Target> input_target() const;
    std::string token_path() const;

    GObjectPtr<GDBusConnection> bus_;
    std::string sender_;  // our unique name as the portal spells it in request paths
    std::uint32_t rd_version_;
    std::mutex start_mutex_;  // one dialog at a time
    mutable std::mutex mutex_;  // guards what follows
    std::string handle_;        // the session's object path, empty when none runs
    std::optional<CastStream> stream_;
    unsigned serial_ = 0;
};

}  // namespace tarvin::control::portal
