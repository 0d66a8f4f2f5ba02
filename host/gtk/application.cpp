#include "host/gtk/application.h"

#include <cstdio>
#include <iostream>

#include "control/activity/watcher.h"
#include "host/gtk/platform_choice.h"
#include "host/gtk/ui_thread.h"

namespace tarvin::gtk {

namespace {
constexpr unsigned worker_threads = 4;
}

Application::Application(Config config, Options options)
    : config_(std::move(config)),
      options_(options),
      keys_(config_.identifier),
      desktop_([this] { quit(); }) {
    claim_ui_thread();
    app_ = GObjectPtr<GtkApplication>::adopt(gtk_application_new(config_.identifier.c_str(), G_APPLICATION_HANDLES_OPEN));
    g_signal_connect(app_.get(), "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(app_.get(), "open", G_CALLBACK(on_open), this);
    notifier_ = std::make_unique<GioNotifier>(G_APPLICATION(app_.get()), config_.identifier,
                                              [this](const std::string& kind, const std::string& target) {
                                                  open_notice(kind, target);
                                              });
}

// The workers' window operations fail from close_ui on, so joining them cannot wait for this thread.
Application::~Application() {
    close_ui();
    parsers_.reset();
    workers_.reset();
    shutdown();
}

// The UI closes first: from here on, workers' answers are dropped and their window operations
// fail instead of waiting. Then the watcher stops, and the windows close while their pages can
// still store what they hold.
void Application::shutdown() {
    close_ui();
    if (watcher_.joinable()) {
        watcher_.request_stop();
        watcher_.join();
    }
    windows_.reset();
    context_.reset();
}

int Application::run(int argc, char** argv) {
    GError* raw = nullptr;
    if (!g_application_register(G_APPLICATION(app_.get()), nullptr, &raw)) {
        ErrorPtr error(raw);
        std::cerr << "Tarvin could not start: " << (error ? error->message : "registration failed") << "\n";
        return 1;
    }
    const int status = g_application_run(G_APPLICATION(app_.get()), argc, argv);
    shutdown();
    if (relaunch_requested()) release_name();
    return status;
}

// The new copy must find the name free, or it would hand over to this ending process. The end
// of g_application_run usually gave it up already.
void Application::release_name() {
    if (!g_application_get_is_registered(G_APPLICATION(app_.get()))) return;
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_.get()));
    if (!bus) return;
    const auto reply = VariantPtr::adopt(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", config_.identifier.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
}

void Application::on_activate(GApplication*, gpointer self) { static_cast<Application*>(self)->start(); }

// Links of the app's scheme only bring the main window forward; they are not read.
void Application::on_open(GApplication*, GFile**, gint, const gchar*, gpointer self) {
    static_cast<Application*>(self)->start();
}

void Application::start() {
    if (started_) {
        windows_->focus_main();
        return;
    }
    started_ = true;
    g_application_hold(G_APPLICATION(app_.get()));
    workers_ = std::make_unique<Executor>(worker_threads);
    context_ = std::make_unique<WebContext>(config_, options_.automation);
    if (options_.automation)
        g_signal_connect(context_->get(), "automation-started", G_CALLBACK(on_automation_started), this);
    windows_ = std::make_unique<AppWindows>(
        *context_, [this](WebWindow& from, std::string message, std::shared_ptr<PendingReply> reply) {
            on_call(from, std::move(message), std::move(reply));
        });
    services_ = std::make_unique<Services>(Services{config_, *windows_, keys_, desktop_, state_, activity_});
    open_history();
    services_->notifier = notifier_.get();
    bridge_ = std::make_unique<Bridge>(*services_, *workers_);
    parsers_ = std::make_unique<Executor>(1);
    calls_ = std::make_unique<CallQueue>(*parsers_, [](std::function<void()> job) { return post_to_ui(job); });
    windows_->create_initial();
    if (WebWindow* main = windows_->find("main")) main->on_close_request([this] { quit(); });
    start_control();
}

// Without a history file the app still works: the page keeps its conversations in memory and
// the history commands answer why.
void Application::open_history() {
    auto history = SqliteHistory::open(std::filesystem::path(g_get_user_data_dir()) / "tarvin" / "history.db");
    if (!history) {
        std::cerr << "Tarvin: the conversation history is unavailable: " << history.error() << "\n";
        return;
    }
    history_ = std::move(history.value());
    services_->history = history_.get();
}

// Computer control is optional: without it the app still chats and makes pictures, and the
// control commands answer that it is unavailable.
void Application::start_control() {
    auto platform = choose_platform();
    if (!platform) {
        std::cerr << "Tarvin: computer control is unavailable: " << platform.error() << "\n";
        return;
    }
    control_ = std::move(platform.value());
    blocked_apps_ = std::make_unique<control::BlockedApps>(control::AppCatalog::read_installed, *control_->clock);
    guard_ = std::make_unique<control::Guard>(*control_->access, *blocked_apps_, *control_->clock);
    services_->control = control_.get();
    services_->guard = guard_.get();
    auto watcher = control::start_watcher(*control_->probe, *control_->clock, activity_, [this](std::string_view event) {
        windows_->post_event(std::string(event));
    });
    if (watcher) watcher_ = std::move(watcher.value());
}

// The calling window is the one whose view sent the message, taken as it arrived.
void Application::on_call(WebWindow& from, std::string message, std::shared_ptr<PendingReply> reply) {
    calls_->push(std::move(message), [this, window = from.label(), reply = std::move(reply)](Result<CallMessage> call) {
        if (!call) {
            reply->answer(call.failure());
            return;
        }
        bridge_->invoke(window, call->command, std::move(call->args), [reply](Result<Json> result) {
            (void)post_to_ui([reply, result = std::move(result)] { reply->answer(result); });
        });
    });
}

// A notice activated: the main window comes forward and its page shows what the notice was about.
void Application::open_notice(const std::string& kind, const std::string& target) {
    if (!started_) return;
    windows_->focus_main();
    (void)windows_->emit("main", "notice-open", {{"kind", kind}, {"target", target}});
}

void Application::quit() { g_application_quit(G_APPLICATION(app_.get())); }

void Application::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    auto& app = *static_cast<Application*>(self);
    const auto info = RefPtr<WebKitApplicationInfo, webkit_application_info_ref, webkit_application_info_unref>::adopt(
        webkit_application_info_new());
    webkit_application_info_set_name(info.get(), app.config_.name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(app.config_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info.get(), major, minor, micro);
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
}

WebKitWebView* Application::on_create_web_view(WebKitAutomationSession*, gpointer self) {
    WebWindow* main = static_cast<Application*>(self)->windows_->find("main");
    return main ? main->view() : nullptr;
}

}  // namespace tarvin::gtk
