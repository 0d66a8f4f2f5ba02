/*
 * Keeps the last object that announced gaining keyboard focus. A thread of its own runs a private
 * GLib main context: it subscribes to StateChanged signals and registers the focus event with the
 * registry, and a one-second tick then re-checks the AtspiBus connection, subscribing again
 * whenever it changed or registration failed. Signal callbacks write focused_ under mutex_, which
 * last() reads from any thread. The destructor queues a quit on that context and joins, and the
 * thread then unsubscribes and drains what is left.
 */
#include "control/platform/linux/focus_tracker.h"

#include <string_view>

namespace tarvin::control::linux_shared {

namespace {
constexpr const char* registry_bus = "org.a11y.atspi.Registry";
constexpr const char* focus_event = "object:state-changed:focused";
constexpr guint reconnect_seconds = 1;
using SourcePtr = RefPtr<GSource, g_source_ref, g_source_unref>;
}  // namespace

FocusTracker::FocusTracker(AtspiBus& bus)
    : bus_(bus),
      context_(decltype(context_)::adopt(g_main_context_new())),
      loop_(decltype(loop_)::adopt(g_main_loop_new(context_.get(), FALSE))) {
    thread_ = std::jthread([this] {
        // Made the thread default so that the tick, the subscription made in follow_connection and
        // its signal deliveries all dispatch on context_ and on this thread.
        g_main_context_push_thread_default(context_.get());
        follow_connection();
        const auto tick = SourcePtr::adopt(g_timeout_source_new_seconds(reconnect_seconds));
        g_source_set_callback(tick.get(), on_tick, this, nullptr);
        g_source_attach(tick.get(), context_.get());
        g_main_loop_run(loop_.get());
        // The tick is destroyed before the drain below, so it cannot subscribe again while the
        // queue empties.
        g_source_destroy(tick.get());
        unsubscribe();
        // Free what is still queued for this context (announcements after the unsubscription
        // are not delivered).
        while (g_main_context_iteration(context_.get(), FALSE)) {
        }
        g_main_context_pop_thread_default(context_.get());
    });
}

FocusTracker::~FocusTracker() {
    // Quit from inside the loop, so that a loop not yet running cannot miss it.
    const auto quit = SourcePtr::adopt(g_idle_source_new());
    g_source_set_callback(
        quit.get(),
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        loop_.get(), nullptr);
    g_source_attach(quit.get(), context_.get());
    // The join waits for the thread to unsubscribe and drain, so no callback can still reach this
    // object once it is gone.
    if (thread_.joinable()) thread_.join();
}

std::optional<AccessibleRef> FocusTracker::last() {
    std::lock_guard lock(mutex_);
    return focused_;
}

gboolean FocusTracker::on_tick(gpointer self) {
    static_cast<FocusTracker*>(self)->follow_connection();
    return G_SOURCE_CONTINUE;
}

void FocusTracker::follow_connection() {
    GObjectPtr<GDBusConnection> c = bus_.connection();
    // Nothing is done when the bus cannot be reached or its connection is the one already
    // subscribed; comparing pointers is how a reopened connection is noticed.
    if (!c || c.get() == conn_.get()) return;
    unsubscribe();
    conn_ = std::move(c);
    // Matches StateChanged from any sender and path with arg0 "focused"; on_state_changed still
    // checks the detail itself.
    subscription_ = g_dbus_connection_signal_subscribe(conn_.get(), nullptr, "org.a11y.atspi.Event.Object",
                                                       "StateChanged", nullptr, "focused", G_DBUS_SIGNAL_FLAGS_NONE,
                                                       on_state_changed, this, nullptr);
    GError* raw = nullptr;
    auto reply = VariantPtr::adopt(g_dbus_connection_call_sync(
        conn_.get(), registry_bus, "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "RegisterEvent",
        g_variant_new("(s@ass)", focus_event, g_variant_new_strv(nullptr, 0), ""), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<int>(bus_.timeout().count()), nullptr, &raw));
    // Held only so that any error is freed; its content is not read.
    ErrorPtr error(raw);
    // Without the registration no application announces anything: try again on the next tick.
    if (!reply) unsubscribe();
}

void FocusTracker::unsubscribe() {
    // An id of 0 is never passed on. Resetting conn_ makes the next follow_connection treat the
    // bus's connection as new and register again.
    if (conn_ && subscription_) g_dbus_connection_signal_unsubscribe(conn_.get(), subscription_);
    subscription_ = 0;
    conn_.reset();
}

void FocusTracker::on_state_changed(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*,
                                    const gchar*, GVariant* params, gpointer self) {
    // Signals whose parameters are not a tuple of at least two are dropped, so the child reads
    // below stay in range.
    if (!sender || !path || !g_variant_is_of_type(params, G_VARIANT_TYPE_TUPLE) || g_variant_n_children(params) < 2)
        return;
    auto detail = VariantPtr::adopt(g_variant_get_child_value(params, 0));
    auto gained = VariantPtr::adopt(g_variant_get_child_value(params, 1));
    if (!g_variant_is_of_type(detail.get(), G_VARIANT_TYPE_STRING) ||
        std::string_view(g_variant_get_string(detail.get(), nullptr)) != "focused" ||
        !g_variant_is_of_type(gained.get(), G_VARIANT_TYPE_INT32))
        return;
    auto& t = *static_cast<FocusTracker*>(self);
    AccessibleRef object{sender, path};
    std::lock_guard lock(t.mutex_);
    // A nonzero second member means the focus was gained. A loss clears focused_ only when the
    // loser is the object kept, so a late loss from an older object cannot erase a newer gain.
    if (g_variant_get_int32(gained.get()) != 0) t.focused_ = std::move(object);
    else if (t.focused_ == object) t.focused_.reset();
}

}  // namespace tarvin::control::linux_shared
