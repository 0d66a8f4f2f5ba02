#include "control/platform/wayland/wlr/wlr_session.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wayland/kde-idle-client-protocol.h"
#include "wayland/virtual-keyboard-unstable-v1-client-protocol.h"
#include "wayland/wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "wayland/wlr-screencopy-unstable-v1-client-protocol.h"
#include "wayland/wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "wayland/xdg-output-unstable-v1-client-protocol.h"

namespace tarvin::control::wlr {

namespace {

constexpr std::chrono::milliseconds answer_time{2000};

template <class T>
T* bind(wl_registry* r, std::uint32_t name, const wl_interface* iface, std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(r, name, iface, std::min(offered, wanted)));
}

void output_geometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     const char*, const char*, std::int32_t transform) {
    static_cast<Output*>(data)->transform = transform;
}
void output_mode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void output_done(void*, wl_output*) {}
// The pixel scale is the copied frame's size over the logical size, fractional scales included.
void output_scale(void*, wl_output*, std::int32_t) {}
void output_name(void*, wl_output*, const char*) {}
void output_description(void*, wl_output*, const char*) {}
const wl_output_listener output_listener{output_geometry, output_mode, output_done, output_scale, output_name,
                                         output_description};

void xdg_position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* o = static_cast<Output*>(data);
    o->logical.x = x;
    o->logical.y = y;
}
void xdg_size(void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
    auto* o = static_cast<Output*>(data);
    o->logical.w = w;
    o->logical.h = h;
}
void xdg_done(void*, zxdg_output_v1*) {}
void xdg_name(void*, zxdg_output_v1*, const char*) {}
void xdg_description(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener xdg_output_listener{xdg_position, xdg_size, xdg_done, xdg_name, xdg_description};

void seat_capabilities(void* data, wl_seat*, std::uint32_t caps) { *static_cast<std::uint32_t*>(data) = caps; }
void seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener seat_listener{seat_capabilities, seat_name};

void sync_done(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener sync_listener{sync_done};

Toplevel* toplevel_of(void* data) { return static_cast<Toplevel*>(data); }
void top_title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* t) { toplevel_of(data)->title = t ? t : ""; }
void top_app_id(void* data, zwlr_foreign_toplevel_handle_v1*, const char* a) { toplevel_of(data)->app_id = a ? a : ""; }
void top_enter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void top_leave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void top_state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    bool active = false;
    const auto* s = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i)
        if (s[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) active = true;
    toplevel_of(data)->pending_activated = active;
}
void top_done(void* data, zwlr_foreign_toplevel_handle_v1*) {
    Toplevel* t = toplevel_of(data);
    t->activated = t->pending_activated;
}

}  // namespace

namespace {
const zwlr_foreign_toplevel_manager_v1_listener toplevel_manager_listener{
    Session::on_toplevel, [](void*, zwlr_foreign_toplevel_manager_v1*) {}};
}  // namespace

Result<std::shared_ptr<Session>> Session::connect() {
    std::shared_ptr<Session> s(new Session());
    s->display_.reset(wl_display_connect(nullptr));
    if (!s->display_)
        return fail(ErrorKind::unavailable,
                    "cannot connect to the Wayland compositor: " + std::string(std::strerror(errno)));
    static const wl_registry_listener registry_listener{on_global, on_global_remove};
    s->registry_.reset(wl_display_get_registry(s->display()));
    wl_registry_add_listener(s->registry_.get(), &registry_listener, s.get());
    auto lock = s->lock();
    if (auto r = s->roundtrip(); !r) return r.failure();

    std::vector<std::string> missing;
    if (!s->shm_) missing.push_back("wl_shm");
    if (!s->seat_) missing.push_back("wl_seat");
    if (!s->xdg_outputs_) missing.push_back("zxdg_output_manager_v1");
    if (!s->screencopy_) missing.push_back("zwlr_screencopy_manager_v1");
    if (!s->pointer_manager_) missing.push_back("zwlr_virtual_pointer_manager_v1");
    if (!s->keyboard_manager_) missing.push_back("zwp_virtual_keyboard_manager_v1");
    if (!missing.empty()) {
        std::string text = "the Wayland compositor does not offer";
        for (const auto& m : missing) text += " " + m;
        return fail(ErrorKind::unavailable, text);
    }
    for (auto& o : s->outputs_) s->watch_xdg_output(*o);
    // The outputs' geometry and the toplevels' first state.
    if (auto r = s->roundtrip(); !r) return r.failure();
    if (auto r = s->roundtrip(); !r) return r.failure();
    return s;
}

void Session::on_global(void* self, wl_registry* r, std::uint32_t name, const char* iface, std::uint32_t version) {
    auto* s = static_cast<Session*>(self);
    const std::string_view i(iface);
    if (i == wl_shm_interface.name && !s->shm_) {
        s->shm_.reset(bind<wl_shm>(r, name, &wl_shm_interface, version, 1));
    } else if (i == wl_seat_interface.name && !s->seat_) {
        s->seat_.reset(bind<wl_seat>(r, name, &wl_seat_interface, version, 2));
        wl_seat_add_listener(s->seat(), &seat_listener, &s->seat_caps_);
    } else if (i == wl_output_interface.name) {
        s->add_output(name, version);
    } else if (i == zxdg_output_manager_v1_interface.name) {
        s->xdg_outputs_.reset(bind<zxdg_output_manager_v1>(r, name, &zxdg_output_manager_v1_interface, version, 1));
    } else if (i == zwlr_screencopy_manager_v1_interface.name) {
        s->screencopy_.reset(
            bind<zwlr_screencopy_manager_v1>(r, name, &zwlr_screencopy_manager_v1_interface, version, 1));
    } else if (i == zwlr_virtual_pointer_manager_v1_interface.name) {
        s->pointer_manager_.reset(
            bind<zwlr_virtual_pointer_manager_v1>(r, name, &zwlr_virtual_pointer_manager_v1_interface, version, 1));
    } else if (i == zwp_virtual_keyboard_manager_v1_interface.name) {
        s->keyboard_manager_.reset(
            bind<zwp_virtual_keyboard_manager_v1>(r, name, &zwp_virtual_keyboard_manager_v1_interface, version, 1));
    } else if (i == zwlr_foreign_toplevel_manager_v1_interface.name) {
        s->toplevel_manager_.reset(
            bind<zwlr_foreign_toplevel_manager_v1>(r, name, &zwlr_foreign_toplevel_manager_v1_interface, version, 2));
        zwlr_foreign_toplevel_manager_v1_add_listener(s->toplevel_manager_.get(), &toplevel_manager_listener, s);
    } else if (i == org_kde_kwin_idle_interface.name) {
        s->idle_.reset(bind<org_kde_kwin_idle>(r, name, &org_kde_kwin_idle_interface, version, 1));
    }
}

void Session::on_global_remove(void* self, wl_registry*, std::uint32_t name) {
    auto* s = static_cast<Session*>(self);
    std::erase_if(s->outputs_, [&](const std::unique_ptr<Output>& o) { return o->global == name; });
}

void Session::add_output(std::uint32_t name, std::uint32_t version) {
    auto o = std::make_unique<Output>();
    o->global = name;
    o->proxy.reset(bind<wl_output>(registry_.get(), name, &wl_output_interface, version, 2));
    wl_output_add_listener(o->proxy.get(), &output_listener, o.get());
    if (xdg_outputs_) watch_xdg_output(*o);
    outputs_.push_back(std::move(o));
}

void Session::watch_xdg_output(Output& o) {
    if (o.xdg) return;
    o.xdg.reset(zxdg_output_manager_v1_get_xdg_output(xdg_outputs_.get(), o.proxy.get()));
    zxdg_output_v1_add_listener(o.xdg.get(), &xdg_output_listener, &o);
}

void Session::on_toplevel(void* self, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* s = static_cast<Session*>(self);
    auto t = std::make_unique<Toplevel>();
    t->handle.reset(handle);
    t->owner = s;
    t->id = s->next_toplevel_id_++;
    static const zwlr_foreign_toplevel_handle_v1_listener listener{
        top_title, top_app_id, top_enter, top_leave, top_state, top_done, on_toplevel_closed};
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, t.get());
    s->toplevels_.push_back(std::move(t));
}

void Session::on_toplevel_closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    Session* s = toplevel_of(data)->owner;
    std::erase_if(s->toplevels_, [&](const std::unique_ptr<Toplevel>& t) { return t->handle.get() == handle; });
}

Rect Session::layout() const {
    if (outputs_.empty()) return {};
    std::int64_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const auto& o : outputs_) {
        x0 = std::min<std::int64_t>(x0, o->logical.x);
        y0 = std::min<std::int64_t>(y0, o->logical.y);
        x1 = std::max<std::int64_t>(x1, std::int64_t{o->logical.x} + o->logical.w);
        y1 = std::max<std::int64_t>(y1, std::int64_t{o->logical.y} + o->logical.h);
    }
    return Rect{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
                static_cast<std::int32_t>(y1 - y0)};
}

Result<void> Session::dispatch_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const Error lost{ErrorKind::lost, "the connection to the Wayland compositor was lost"};
    while (!done()) {
        while (wl_display_prepare_read(display()) != 0) {
            if (wl_display_dispatch_pending(display()) < 0) return lost;
            if (done()) return {};
        }
        if (wl_display_flush(display()) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display());
            return lost;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            wl_display_cancel_read(display());
            return fail(ErrorKind::timed_out, "the Wayland compositor did not answer in time");
        }
        pollfd pfd{wl_display_get_fd(display()), POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready <= 0) {
            wl_display_cancel_read(display());
            if (ready < 0 && errno != EINTR) return lost;
            continue;
        }
        if (wl_display_read_events(display()) < 0) return lost;
        if (wl_display_dispatch_pending(display()) < 0) return lost;
    }
    return {};
}

void Session::dispatch_ready() {
    while (wl_display_prepare_read(display()) != 0)
        if (wl_display_dispatch_pending(display()) < 0) return;
    wl_display_flush(display());
    pollfd pfd{wl_display_get_fd(display()), POLLIN, 0};
    if (poll(&pfd, 1, 0) > 0) {
        if (wl_display_read_events(display()) < 0) return;
    } else {
        wl_display_cancel_read(display());
    }
    wl_display_dispatch_pending(display());
}

Result<void> Session::roundtrip() {
    bool done = false;
    const Owned<wl_callback> cb(wl_display_sync(display()));
    wl_callback_add_listener(cb.get(), &sync_listener, &done);
    return dispatch_until([&] { return done; }, answer_time);
}

}  // namespace tarvin::control::wlr
