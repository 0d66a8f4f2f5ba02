#pragma once
// Wayland client objects owned through base/handle.h. The protocol headers' destroy requests are
// static functions, which an owner type shared between files must not name: these are the same
// requests with a linkage of their own.
#include <wayland-client.h>

#include "base/handle.h"

struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_screencopy_manager_v1;
struct zwlr_screencopy_frame_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace tarvin::control::wlr {

template <class T>
void destroy(T* proxy);

template <> void destroy(wl_display*);  // disconnects
template <> void destroy(wl_registry*);
template <> void destroy(wl_shm*);
template <> void destroy(wl_shm_pool*);
template <> void destroy(wl_buffer*);
template <> void destroy(wl_seat*);
template <> void destroy(wl_output*);
template <> void destroy(wl_callback*);
template <> void destroy(zxdg_output_manager_v1*);
template <> void destroy(zxdg_output_v1*);
template <> void destroy(zwlr_screencopy_manager_v1*);
template <> void destroy(zwlr_screencopy_frame_v1*);
template <> void destroy(zwlr_virtual_pointer_manager_v1*);
template <> void destroy(zwlr_virtual_pointer_v1*);
template <> void destroy(zwp_virtual_keyboard_manager_v1*);
template <> void destroy(zwp_virtual_keyboard_v1*);
template <> void destroy(zwlr_foreign_toplevel_manager_v1*);  // stops the list: the compositor then ends it
template <> void destroy(zwlr_foreign_toplevel_handle_v1*);
template <> void destroy(org_kde_kwin_idle*);
template <> void destroy(org_kde_kwin_idle_timeout*);  // released

template <class T>
using Owned = UniqueHandle<T*, destroy<T>>;

}  // namespace tarvin::control::wlr
