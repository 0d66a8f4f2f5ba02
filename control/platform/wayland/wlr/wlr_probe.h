#pragma once
#include <memory>

#include "control/platform/activity_probe.h"
#include "control/platform/wayland/wlr/wlr_session.h"

namespace tarvin::control::wlr {

// The person's activity as the compositor tells it: an idle notice after a short time without
// input, then a "resumed" notice at the next input of any device. A wlroots compositor gives
// no client the pointer's position and no key state outside its own windows, so the pointer
// reads as unknown and each resumption is told as input of unknown kind and origin: Esc
// pressed twice cannot be seen here. The compositor's events are read once per wait.
class WlrProbe final : public ActivityProbe {
public:
    explicit WlrProbe(std::shared_ptr<Session> session);
    ~WlrProbe() override;

    void listen(bool on) override;
    std::vector<InputNotice> wait(std::chrono::milliseconds timeout) override;
    std::optional<PointF> pointer() override { return std::nullopt; }

    // Whether the compositor offers idle notices at all.
    bool sees_activity() const { return static_cast<bool>(timeout_); }

private:
    static void on_idle(void*, org_kde_kwin_idle_timeout*) {}
    static void on_resumed(void* self, org_kde_kwin_idle_timeout*);
    bool take_input();

    std::shared_ptr<Session> session_;
    Owned<org_kde_kwin_idle_timeout> timeout_;
    bool input_ = false;      // under the session's lock
    bool listening_ = false;  // the watcher's thread only
};

}  // namespace tarvin::control::wlr
