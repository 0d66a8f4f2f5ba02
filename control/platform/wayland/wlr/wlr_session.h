#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wayland-client.h>

#include "base/result.h"
#include "control/geo.h"
#include "control/platform/wayland/wlr/wl_proxies.h"

namespace tarvin::control::wlr {

// One output as the compositor describes it.
struct Output {
    std::uint32_t global = 0;   // registry name
    Owned<wl_output> proxy;
    Owned<zxdg_output_v1> xdg;  // goes before the output it describes
    Rect logical;               // position and size in the compositor's logical points
    std::int32_t transform = 0;  // WL_OUTPUT_TRANSFORM_*: how the output turns or mirrors its pixels
};

// One window of the desktop as the foreign toplevel list has it.
class Session;

struct Toplevel {
    Owned<zwlr_foreign_toplevel_handle_v1> handle;
    Session* owner = nullptr;
    std::int64_t id = 0;        // ours, stable while the window lives
    std::string title;
    std::string app_id;
    bool activated = false;
    bool pending_activated = false;
};

// The connection to a wlroots compositor and the globals this layer uses: outputs with their
// logical geometry, the seat, shared memory, screen copy, the virtual pointer and keyboard
// managers, and where offered the foreign toplevel list and idle notices.
//
// Threads: every use takes `lock()`; the parts of the layer hold it only for their own
// requests and the dispatching they wait on. Events go to the listeners below whenever any
// part dispatches, so the state here is current after each call.
class Session {
public:
    // Connects to $WAYLAND_DISPLAY (a name in $XDG_RUNTIME_DIR or an absolute path). Fails with
    // a text naming what the compositor lacks when screen copy, the virtual pointer or the
    // virtual keyboard is missing.
    static Result<std::shared_ptr<Session>> connect();

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

    // All below: with the lock held.
    wl_display* display() const { return display_.get(); }
    wl_shm* shm() const { return shm_.get(); }
    wl_seat* seat() const { return seat_.get(); }
    zwlr_screencopy_manager_v1* screencopy() const { return screencopy_.get(); }
    zwlr_virtual_pointer_manager_v1* pointer_manager() const { return pointer_manager_.get(); }
    zwp_virtual_keyboard_manager_v1* keyboard_manager() const { return keyboard_manager_.get(); }
    org_kde_kwin_idle* idle() const { return idle_.get(); }
    bool has_toplevels() const { return static_cast<bool>(toplevel_manager_); }

    const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }
    const std::vector<std::unique_ptr<Toplevel>>& toplevels() const { return toplevels_; }
    // The seat's capabilities (WL_SEAT_CAPABILITY_* bits) as last announced.
    std::uint32_t seat_caps() const { return seat_caps_; }
    // The smallest rectangle holding every output, in logical points.
    Rect layout() const;

    // Sends what is queued and dispatches events until `done` holds or `timeout` passes.
    Result<void> dispatch_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Sends what is queued and handles the events already arrived, without waiting.
    void dispatch_ready();
    Result<void> roundtrip();

    static void on_toplevel(void* self, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle);
    static void on_toplevel_closed(void* data, zwlr_foreign_toplevel_handle_v1* handle);

private:
    Session() = default;
    static void on_global(void* self, wl_registry*, std::uint32_t name, const char* iface, std::uint32_t version);
    static void on_global_remove(void* self, wl_registry*, std::uint32_t name);
    void add_output(std::uint32_t name, std::uint32_t version);
    void watch_xdg_output(Output& o);

    // The objects go in the reverse of this order, each before what it was made from, and the
    // connection last.
    std::mutex mutex_;
    Owned<wl_display> display_;
    Owned<wl_registry> registry_;
    Owned<wl_shm> shm_;
    Owned<wl_seat> seat_;
    std::uint32_t seat_caps_ = 0;
    Owned<zxdg_output_manager_v1> xdg_outputs_;
    Owned<zwlr_screencopy_manager_v1> screencopy_;
    Owned<zwlr_virtual_pointer_manager_v1> pointer_manager_;
    Owned<zwp_virtual_keyboard_manager_v1> keyboard_manager_;
    Owned<org_kde_kwin_idle> idle_;
    std::vector<std::unique_ptr<Output>> outputs_;
    Owned<zwlr_foreign_toplevel_manager_v1> toplevel_manager_;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    std::int64_t next_toplevel_id_ = 1;
};

}  // namespace tarvin::control::wlr
