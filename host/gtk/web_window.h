#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "base/result.h"
#include "base/glib_handles.h"
#include "host/gtk/web_context.h"

namespace tarvin::gtk {

// A page's pending answer; answered at most once, on the UI thread, and released there too
// (the window makes it with delete_on_ui as its deleter).
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context);
    void answer(const Result<nlohmann::json>& result);

private:
    using ReplyPtr =
        RefPtr<WebKitScriptMessageReply, webkit_script_message_reply_ref, webkit_script_message_reply_unref>;
    ReplyPtr reply_;
    GObjectPtr<JSCContext> context_;
};

struct WindowSpec {
    std::string label;
    std::string page;
    std::string title;
    int width = 0;
    int height = 0;
    bool decorated = true;
    bool resizable = true;
    bool keep_above = false;
    bool skip_taskbar = false;
    bool accept_focus = true;
    bool bridge = true;  // frame windows get none
    bool load_on_first_event = false;  // the page loads when the first event is sent to it
    bool automation = false;
    // A view whose web process this one shares: the app's windows need only one.
    WebKitWebView* related = nullptr;
};

// One toplevel window showing one embedded page.
class WebWindow {
public:
    // Receives each message of the window's page, unread, once the page is known to be one of ours.
    using MessageSink = std::function<void(WebWindow&, std::string message, std::shared_ptr<PendingReply> reply)>;

    WebWindow(const WebContext& context, WindowSpec spec, MessageSink sink);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    const std::string& label() const { return spec_.label; }
    GtkWindow* window() const { return GTK_WINDOW(window_); }
    WebKitWebView* view() const { return view_; }
    bool has_bridge() const { return spec_.bridge; }

    // Events wait until the page has loaded: sent earlier, they would be lost. The first one
    // starts the loading of a page that waits for it.
    void deliver(const std::string& event, const nlohmann::json& payload);

    // What the window manager's close request (Alt+F4, a task bar's close) does. The window
    // itself is never destroyed by it, whatever the handler does: without one, it stays as it is.
    void on_close_request(std::function<void()> handler) { close_request_ = std::move(handler); }

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    void run_script(const std::string& script);
    void load();

    WindowSpec spec_;
    MessageSink sink_;
    std::function<void()> close_request_;
    GtkWidget* window_;  // owned by GTK's toplevel list until destroyed here
    WebKitWebView* view_;
    GObjectPtr<WebKitUserContentManager> content_;
    bool requested_ = false;  // a load has begun, whoever began it: events wait for it to finish
    bool loaded_ = false;
    std::vector<std::string> pending_;
};

}  // namespace tarvin::gtk
