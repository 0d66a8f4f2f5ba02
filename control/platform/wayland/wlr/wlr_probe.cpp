#include "control/platform/wayland/wlr/wlr_probe.h"

#include <thread>
#include <utility>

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
    timeout_.reset(org_kde_kwin_idle_get_idle_timeout(session_->idle(), session_->seat(), idle_after_ms));
    org_kde_kwin_idle_timeout_add_listener(timeout_.get(), &listener, this);
    (void)session_->roundtrip();
}

WlrProbe::~WlrProbe() {
    auto lock = session_->lock();
    timeout_.reset();
}

void WlrProbe::on_resumed(void* self, org_kde_kwin_idle_timeout*) { static_cast<WlrProbe*>(self)->input_ = true; }

bool WlrProbe::take_input() {
    auto lock = session_->lock();
    session_->dispatch_ready();
    return std::exchange(input_, false);
}

void WlrProbe::listen(bool on) {
    listening_ = on;
    (void)take_input();  // input from before listening began is not the person's answer to this task
}

std::vector<InputNotice> WlrProbe::wait(std::chrono::milliseconds timeout) {
    std::this_thread::sleep_for(timeout);
    if (!take_input() || !listening_) return {};
    return {{InputNotice::Kind::input, false, {}}};
}

}  // namespace tarvin::control::wlr
