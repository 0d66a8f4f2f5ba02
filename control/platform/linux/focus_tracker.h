#pragma once
#include <mutex>
#include <optional>
#include <thread>

#include "control/platform/linux/atspi_bus.h"

namespace tarvin::control::linux_shared {

// Follows the keyboard focus as screen readers do: applications announce every change of an
// object's "focused" state on the accessibility bus, and the object that gained it last is
// kept. Applications announce only what some listener has registered for with the registry,
// so the tracker registers, on the bus's own connection. A thread of its own runs the main
// context on which the announcements arrive, and registers again whenever the connection is
// new (the bus restarted).
class FocusTracker {
public:
    explicit FocusTracker(AtspiBus& bus);
    ~FocusTracker();
    FocusTracker(const FocusTracker&) = delete;
    FocusTracker& operator=(const FocusTracker&) = delete;

    // The object that gained the focus last, unless it lost it since.
    std::optional<AccessibleRef> last();

private:
    static gboolean on_tick(gpointer self);
    static void on_state_changed(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* iface,
                                 const gchar* signal, GVariant* params, gpointer self);
    // On the tracker's thread: subscribes and registers on the bus's current connection.
    void follow_connection();
    void unsubscribe();

    AtspiBus& bus_;
    RefPtr<GMainContext, g_main_context_ref, g_main_context_unref> context_;
    RefPtr<GMainLoop, g_main_loop_ref, g_main_loop_unref> loop_;  // goes before its context
    tarvin::GObjectPtr<GDBusConnection> conn_;  // the one subscribed to; the tracker's thread only
    guint subscription_ = 0;
    std::mutex mutex_;                   // guards focused_
    std::optional<AccessibleRef> focused_;
    std::jthread thread_;
};

}  // namespace tarvin::control::linux_shared
