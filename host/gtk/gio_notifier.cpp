/*
 * Sends notices through GApplication and routes a click on one back to a handler. The constructor
 * registers one application action whose target is the notice's kind and target as two strings.
 * Each notification points its default action at it, and activation unpacks the pair and calls the
 * stored handler. The destructor removes the action and disconnects the signal, so later
 * activations stop reaching this object.
 */
#include "host/gtk/gio_notifier.h"

namespace tarvin::gtk {

namespace {
constexpr const char* action_name = "open-notice";
constexpr const char* target_type = "(ss)";
}  // namespace

GioNotifier::GioNotifier(GApplication* app, std::string icon, OpenHandler on_open)
    : app_(app), icon_(std::move(icon)), on_open_(std::move(on_open)) {
    action_ = GObjectPtr<GSimpleAction>::adopt(g_simple_action_new(action_name, G_VARIANT_TYPE(target_type)));
    handler_ = g_signal_connect(action_.get(), "activate", G_CALLBACK(on_activate), this);
    g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action_.get()));
}

GioNotifier::~GioNotifier() {
    g_action_map_remove_action(G_ACTION_MAP(app_), action_name);
    g_signal_handler_disconnect(action_.get(), handler_);
}

// The id is the kind and target, so a second notice about the same conversation or job
// replaces the first instead of piling up.
Result<void> GioNotifier::send(const Notice& notice) {
    // Sending needs a registered application; before registration this fails instead of sending.
    if (!g_application_get_is_registered(app_))
        return fail(ErrorKind::unavailable, "the application is not registered");
    auto n = GObjectPtr<GNotification>::adopt(g_notification_new(notice.title.c_str()));
    if (!notice.body.empty()) g_notification_set_body(n.get(), notice.body.c_str());
    auto icon = GObjectPtr<GIcon>::adopt(g_themed_icon_new(icon_.c_str()));
    g_notification_set_icon(n.get(), icon.get());
    const std::string detailed = std::string("app.") + action_name;
    g_notification_set_default_action_and_target_value(
        n.get(), detailed.c_str(), g_variant_new(target_type, notice.kind.c_str(), notice.target.c_str()));
    // For example, kind "chat" and target "42" give the id "chat:42".
    const std::string id = notice.kind + ":" + notice.target;
    g_application_send_notification(app_, id.c_str(), n.get());
    return {};
}

void GioNotifier::on_activate(GSimpleAction*, GVariant* parameter, gpointer self) {
    // A missing or mistyped parameter is ignored. The &s form borrows the strings from the
    // variant, so they are valid only during this call.
    if (!parameter || !g_variant_is_of_type(parameter, G_VARIANT_TYPE(target_type))) return;
    const char* kind = nullptr;
    const char* target = nullptr;
    g_variant_get(parameter, "(&s&s)", &kind, &target);
    static_cast<GioNotifier*>(self)->on_open_(kind, target);
}

}  // namespace tarvin::gtk
