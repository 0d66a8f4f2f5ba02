/*
 * Builds one toplevel GTK window that holds one WebKit view showing an app page. When the spec
 * asks for a bridge, it injects the bridge script and a "tarvin" message handler, and passes each
 * message from an app page to the sink together with a PendingReply. Navigation policy keeps the
 * view on app URLs and refuses new windows. Events are delivered by evaluating script in the page;
 * they are queued until WebKit reports the load finished, and the first event can be what starts
 * the load.
 */
#include "host/gtk/web_window.h"

#include <iostream>

#include "host/core/bridge.h"
#include "host/gtk/bridge_script.h"
#include "host/gtk/ui_thread.h"

namespace tarvin::gtk {

// Takes its own references to the reply and the JS context, so the message can still be answered
// after the signal handler has returned.
PendingReply::PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(ReplyPtr::ref(reply)), context_(GObjectPtr<JSCContext>::ref(context)) {}

void PendingReply::answer(const Result<nlohmann::json>& result) {
    // A reset reply_ means an answer was already sent, so later calls do nothing.
    if (!reply_) return;
    if (result) {
        // A success goes back as one compact JSON text in a JS string, not as an object; invalid
        // UTF-8 is replaced instead of making dump throw.
        const std::string text = result.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context_.get(), text.c_str()));
        webkit_script_message_reply_return_value(reply_.get(), value.get());
    } else {
        // A failure is turned into error_reply's JSON and sent as the reply's error message rather
        // than as a value.
        const std::string text =
            error_reply(result.failure()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        webkit_script_message_reply_return_error_message(reply_.get(), text.c_str());
    }
    // Dropping the reference here is what makes a second answer a no-op.
    reply_.reset();
}

WebWindow::WebWindow(const WebContext& context, WindowSpec spec, MessageSink sink)
    : spec_(std::move(spec)), sink_(std::move(sink)) {
    // Each window has its own content manager, so the script and handler reach only this view.
    content_ = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    // Without a bridge, the page gets neither the script nor a "tarvin" handler to post to.
    if (spec_.bridge) {
        const auto script = RefPtr<WebKitUserScript, webkit_user_script_ref, webkit_user_script_unref>::adopt(
            webkit_user_script_new(bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(content_.get(), script.get());
        webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), "tarvin", nullptr);
        // The "::tarvin" detail limits the signal to that handler. Passing `this` as data is what
        // lets the destructor disconnect by data.
        g_signal_connect(content_.get(), "script-message-with-reply-received::tarvin", G_CALLBACK(on_message), this);
    }

    // A related view shares that view's web process, so neither "web-context" nor the automation
    // flag is passed on that branch.
    view_ = spec_.related
                ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", spec_.related, "settings",
                                               context.settings(), "user-content-manager", content_.get(), nullptr))
                : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "settings",
                                               context.settings(), "user-content-manager", content_.get(),
                                               "is-controlled-by-automation", spec_.automation, nullptr));
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // GTK's default answer to a close request destroys the window and the view with it.
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    GtkWindow* w = GTK_WINDOW(window_);
    gtk_window_set_title(w, spec_.title.c_str());
    gtk_window_set_role(w, spec_.label.c_str());
    gtk_window_set_default_size(w, spec_.width, spec_.height);
    gtk_window_set_decorated(w, spec_.decorated);
    gtk_window_set_resizable(w, spec_.resizable);
    gtk_window_set_keep_above(w, spec_.keep_above);
    gtk_window_set_skip_taskbar_hint(w, spec_.skip_taskbar);
    // skip_taskbar drives both the taskbar and pager hints; accept_focus drives both focusing and
    // focus on map.
    gtk_window_set_skip_pager_hint(w, spec_.skip_taskbar);
    gtk_window_set_accept_focus(w, spec_.accept_focus);
    gtk_window_set_focus_on_map(w, spec_.accept_focus);
    // A fixed-size window also requests its spec size, so it cannot come out smaller than that.
    if (!spec_.resizable) gtk_widget_set_size_request(window_, spec_.width, spec_.height);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
    // When load_on_first_event is set, nothing loads here; deliver starts the load.
    if (!spec_.load_on_first_event) load();
}

void WebWindow::load() {
    // Set before loading, so a deliver arriving before the load starts does not begin a second
    // one.
    requested_ = true;
    webkit_web_view_load_uri(view_, page_url(spec_.page).c_str());
}

WebWindow::~WebWindow() {
    // Every handler holds `this`, so they are cut before destruction; no callback can then reach a
    // half-destroyed object.
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    if (content_) g_signal_handlers_disconnect_by_data(content_.get(), this);
    // Destroying the toplevel also destroys the view it contains.
    gtk_widget_destroy(window_);
}

// The name and payload are JSON-encoded into the script as JS literals; event "tick" with {"n":1}
// calls __tarvinDeliver("tick",{"n":1}).
void WebWindow::deliver(const std::string& event, const nlohmann::json& payload) {
    // The load can be reported while the page's modules still run: an event is handed over
    // once they have, when the page has subscribed to its events, and in the order sent.
    const std::string script = "(deliver => document.readyState === 'complete' ? deliver() : "
                               "addEventListener('load', deliver, { once: true }))(() => window.__tarvinDeliver(" +
                               nlohmann::json(event).dump() + "," +
                               payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "));";
    // Before LOAD_FINISHED, scripts queue in the order they were sent and are run by
    // on_load_changed.
    if (loaded_) {
        run_script(script);
    } else {
        pending_.push_back(script);
        // Only the first event of a lazy window starts the load; later ones just queue.
        if (!requested_) load();
    }
}

void WebWindow::run_script(const std::string& script) {
    // Fire and forget: there is no callback, and length -1 means the script is nul-terminated.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

gboolean WebWindow::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self_ptr) {
    auto& self = *static_cast<WebWindow*>(self_ptr);
    // Workers hold the reply while they run; its last release still happens on this thread.
    std::shared_ptr<PendingReply> pending(new PendingReply(reply, jsc_value_get_context(message)),
                                          delete_on_ui<PendingReply>);
    // The calling window is the one whose view sent the message, and only our own pages may call.
    if (!is_app_url(webkit_web_view_get_uri(self.view_)) || !jsc_value_is_string(message)) {
        // Returning TRUE tells WebKit the handler took the message; it has already been answered
        // here.
        pending->answer(fail(ErrorKind::refused, "calls are accepted from the app's own pages only"));
        return TRUE;
    }
    // GCharPtr frees the copied string. The sink takes the reply and is the one that must answer
    // it.
    self.sink_(self, GCharPtr(jsc_value_to_string(message)).get(), std::move(pending));
    return TRUE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
    // Response decisions are left to WebKit's default.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Pages never leave the app's origin and never open windows of their own.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !is_app_url(uri)) {
        // Ignoring the decision blocks the navigation; TRUE marks it as decided.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // FALSE lets WebKit's default policy handle navigations inside the app's origin.
    return FALSE;
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self_ptr) {
    auto& self = *static_cast<WebWindow*>(self_ptr);
    if (self.close_request_) self.close_request_();
    // TRUE stops the event, so GTK's default destroy never runs, whether or not a handler is set.
    return TRUE;
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
    auto& self = *static_cast<WebWindow*>(self_ptr);
    if (event == WEBKIT_LOAD_STARTED) {
        // A load started from elsewhere (automation, a reload) must not be followed by one of
        // ours, which would replace the document that the queued events are about to reach.
        self.requested_ = true;
        // Deliveries from now on queue for the new document instead of reaching the old one.
        self.loaded_ = false;
    } else if (event == WEBKIT_LOAD_FINISHED) {
        self.loaded_ = true;
        // exchange empties pending_ before the queued scripts run, so each one runs once, in
        // order.
        for (const auto& script : std::exchange(self.pending_, {})) self.run_script(script);
    }
}

}  // namespace tarvin::gtk
