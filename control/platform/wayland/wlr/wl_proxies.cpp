#include "control/platform/wayland/wlr/wl_proxies.h"

#include "wayland/kde-idle-client-protocol.h"
#include "wayland/virtual-keyboard-unstable-v1-client-protocol.h"
#include "wayland/wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "wayland/wlr-screencopy-unstable-v1-client-protocol.h"
#include "wayland/wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "wayland/xdg-output-unstable-v1-client-protocol.h"

namespace tarvin::control::wlr {

template <> void destroy(wl_display* p) { wl_display_disconnect(p); }
template <> void destroy(wl_registry* p) { wl_registry_destroy(p); }
template <> void destroy(wl_shm* p) { wl_shm_destroy(p); }
template <> void destroy(wl_shm_pool* p) { wl_shm_pool_destroy(p); }
template <> void destroy(wl_buffer* p) { wl_buffer_destroy(p); }
template <> void destroy(wl_seat* p) { wl_seat_destroy(p); }
template <> void destroy(wl_output* p) { wl_output_destroy(p); }
template <> void destroy(wl_callback* p) { wl_callback_destroy(p); }
template <> void destroy(zxdg_output_manager_v1* p) { zxdg_output_manager_v1_destroy(p); }
template <> void destroy(zxdg_output_v1* p) { zxdg_output_v1_destroy(p); }
template <> void destroy(zwlr_screencopy_manager_v1* p) { zwlr_screencopy_manager_v1_destroy(p); }
template <> void destroy(zwlr_screencopy_frame_v1* p) { zwlr_screencopy_frame_v1_destroy(p); }
template <> void destroy(zwlr_virtual_pointer_manager_v1* p) { zwlr_virtual_pointer_manager_v1_destroy(p); }
template <> void destroy(zwlr_virtual_pointer_v1* p) { zwlr_virtual_pointer_v1_destroy(p); }
template <> void destroy(zwp_virtual_keyboard_manager_v1* p) { zwp_virtual_keyboard_manager_v1_destroy(p); }
template <> void destroy(zwp_virtual_keyboard_v1* p) { zwp_virtual_keyboard_v1_destroy(p); }
template <> void destroy(zwlr_foreign_toplevel_manager_v1* p) { zwlr_foreign_toplevel_manager_v1_stop(p); }
template <> void destroy(zwlr_foreign_toplevel_handle_v1* p) { zwlr_foreign_toplevel_handle_v1_destroy(p); }
template <> void destroy(org_kde_kwin_idle* p) { org_kde_kwin_idle_destroy(p); }
template <> void destroy(org_kde_kwin_idle_timeout* p) { org_kde_kwin_idle_timeout_release(p); }

}  // namespace tarvin::control::wlr
