#pragma once
#include <functional>
#include <string>

#include <gio/gio.h>

#include "host/core/notifier.h"
#include "base/glib_handles.h"

namespace tarvin::gtk {

// Desktop notifications through GApplication, which reaches the session's notification server
// or the desktop portal. Activating one runs the application's action `open-notice` with the
// notice's kind and target, and that calls `on_open` on the UI thread.
class GioNotifier final : public Notifier {
public:
    using OpenHandler = std::function<void(const std::string& kind, const std::string& target)>;

    // `app` outlives the notifier; `icon` names the app's icon in the icon theme.
    GioNotifier(GApplication* app, std::string icon, OpenHandler on_open);
    ~GioNotifier() override;
    GioNotifier(const GioNotifier&) = delete;
    GioNotifier& operator=(const GioNotifier&) = delete;

    Result<void> send(const Notice& notice) override;

private:
    static void on_activate(GSimpleAction*, GVariant* parameter, gpointer self);

    GApplication* app_;
    std::string icon_;
    OpenHandler on_open_;
    GObjectPtr<GSimpleAction> action_;
    gulong handler_ = 0;
};

}  // namespace tarvin::gtk
