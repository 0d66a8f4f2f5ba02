#pragma once
#include <memory>
#include <thread>

#include <gtk/gtk.h>

#include "host/core/app_state.h"
#include "host/core/bridge.h"
#include "host/core/call_queue.h"
#include "host/core/config.h"
#include "host/core/executor.h"
#include "host/core/history/sqlite_history.h"
#include "control/activity/activity_gate.h"
#include "control/guard/blocked_apps.h"
#include "control/guard/guard.h"
#include "control/platform/platform.h"
#include "host/gtk/app_windows.h"
#include "host/gtk/gio_desktop.h"
#include "host/gtk/gio_notifier.h"
#include "base/glib_handles.h"
#include "host/gtk/secret_key_store.h"
#include "host/gtk/web_context.h"

namespace tarvin::gtk {

struct Options {
    // Started by a WebDriver session: the main view may be driven by automation.
    bool automation = false;
};

// The one process: single instance, link handling, windows, bridge and services.
class Application {
public:
    Application(Config config, Options options);
    ~Application();

    // Runs the event loop, then closes the windows; answers the exit status. Worker threads
    // may still be in a command (their window operations then fail and their answers are
    // dropped): the process may end without joining them; destroying the application joins
    // them before anything else goes.
    int run(int argc, char** argv);
    bool relaunch_requested() const { return desktop_.relaunch_requested(); }

private:
    static void on_activate(GApplication*, gpointer self);
    static void on_open(GApplication*, GFile**, gint, const gchar*, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer self);
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);

    void start();
    void start_control();
    void open_history();
    void shutdown();
    void quit();
    void open_notice(const std::string& kind, const std::string& target);
    void release_name();
    void on_call(WebWindow& from, std::string message, std::shared_ptr<PendingReply> reply);

    Config config_;
    Options options_;
    GObjectPtr<GtkApplication> app_;
    AppState state_;
    control::ActivityGate activity_;
    SecretKeyStore keys_;
    GioDesktop desktop_;
    std::unique_ptr<GioNotifier> notifier_;
    std::unique_ptr<WebContext> context_;
    std::unique_ptr<AppWindows> windows_;
    std::unique_ptr<SqliteHistory> history_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<CallQueue> calls_;
    std::unique_ptr<control::Platform> control_;
    std::unique_ptr<control::BlockedApps> blocked_apps_;
    std::unique_ptr<control::Guard> guard_;  // reads through control_ and blocked_apps_
    // The threads come last, so that they are stopped and joined before anything above that
    // their jobs use is destroyed.
    std::unique_ptr<Executor> parsers_;  // large page messages are read there
    std::unique_ptr<Executor> workers_;
    std::jthread watcher_;
    bool started_ = false;
};

}  // namespace tarvin::gtk
