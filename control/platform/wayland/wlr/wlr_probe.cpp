#include "control/platform/wayland/wlr/wlr_probe.h"

#include "wayland/kde-idle-client-protocol.h"

namespace tarvin::control::wlr {

namespace {
// Short enough that a move soon after the app's own input still counts as the next input.
constexpr std::uint32_t idle_after_ms = 100;
}  // namespace

WlrProbe::WlrProbe(std::shared_ptr<Session> session) : session_(std::move(session)) {
    auto lock = session_->lock();
    if (!session_->idle()) return;
    static const org_kde_kwin_idle_timeout_listener listener{on_idle, on_resumed};
    timeout_ = org_kde_kwin_idle_get_idle_timeout(session_->idle(), session_->seat(), idle_after_ms);
    org_kde_kwin_idle_timeout_add_listener(timeout_, &listener, this);
    (void)session_->roundtrip();
}

WlrProbe::~WlrProbe() {
    auto lock = session_->lock();
    if (timeout_) org_kde_kwin_idle_timeout_release(timeout_);
}

void WlrProbe::on_resumed(void* self, org_kde_kwin_idle_timeout*) { static_cast<WlrProbe*>(self)->input_ = true; }

bool WlrProbe::input_since_last_call() {
    auto lock = session_->lock();
    session_->dispatch_ready();
    const bool seen = input_;
    input_ = false;
    return seen;
}

}  // namespace tarvin::control::wlr
