#include "host/gtk/app_windows.h"

#include <unistd.h>

#include <cmath>

#include <gdk/gdkx.h>

#include "base/handle.h"
#include "host/gtk/focus_handoff.h"
#include "host/gtk/ui_thread.h"

namespace tarvin::gtk {

namespace {
const char* const window_title = "تاروین";

// Once the app has begun to close, its windows are no longer touched.
Error closing() { return Error{ErrorKind::unavailable, "the app is closing"}; }

// The answer of a shell operation run on the UI thread, or the closing error.
template <class R>
R or_closing(std::optional<R> answer) {
    if (!answer) return closing();
    return std::move(*answer);
}

int points(double v) { return static_cast<int>(std::lround(v)); }

Monitor monitor_facts(GdkMonitor* m) {
    GdkRectangle r;
    gdk_monitor_get_geometry(m, &r);
    const int scale = gdk_monitor_get_scale_factor(m);
    return Monitor{r.x * scale, r.y * scale, r.width * scale, r.height * scale, static_cast<double>(scale)};
}

bool iconified(GtkWindow* w) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
    return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED);
}
}  // namespace

AppWindows::AppWindows(const WebContext& context, WebWindow::MessageSink sink)
    : context_(context), sink_(std::move(sink)) {}

AppWindows::~AppWindows() = default;

template <class F>
auto AppWindows::with_window(std::string_view label, F&& op) -> decltype(op(std::declval<WebWindow&>())) {
    return or_closing(on_ui([&]() -> decltype(op(std::declval<WebWindow&>())) {
        WebWindow* w = find(label);
        if (!w) return window_not_found(label);
        return op(*w);
    }));
}

void AppWindows::create_initial() {
    sway_ = SwayPlacement::for_display(gdk_display_get_default());
    auto main = std::make_unique<WebWindow>(
        context_,
        WindowSpec{.label = "main", .page = "index.html", .title = window_title, .width = 1180, .height = 780,
                   .automation = context_.automation()},
        sink_);
    GtkWindow* mw = main->window();
    GdkGeometry min{};
    min.min_width = 760;
    min.min_height = 540;
    gtk_window_set_geometry_hints(mw, nullptr, &min, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(mw, GTK_WIN_POS_CENTER);
    windows_.emplace("main", std::move(main));

    // The runner's page waits for its first event (a task): until then it costs the start of
    // the main page nothing, in time or memory.
    auto agent = std::make_unique<WebWindow>(
        context_,
        WindowSpec{.label = "agent", .page = "agent.html", .title = window_title, .width = 520, .height = 60,
                   .decorated = false, .resizable = false, .keep_above = true, .skip_taskbar = true,
                   .load_on_first_event = true, .related = windows_.at("main")->view()},
        sink_);
    gtk_widget_realize(GTK_WIDGET(agent->window()));
    // Closing the runner is a stop of the task it runs, as the chat's stop is; it only hides.
    agent->on_close_request([this] {
        if (WebWindow* w = find("agent")) {
            w->deliver("agent-stop", nullptr);
            gtk_widget_hide(GTK_WIDGET(w->window()));
        }
    });
    windows_.emplace("agent", std::move(agent));

    gtk_widget_show(GTK_WIDGET(mw));
    gtk_window_present(mw);
}

WebKitWebView* AppWindows::related_view() {
    WebWindow* main = find("main");
    return main ? main->view() : nullptr;
}

void AppWindows::place_on_sway(WebWindow& w) {
    const auto it = asked_.find(w.label());
    if (sway_ && it != asked_.end() && it->second.positioned) sway_->place(w.window(), it->second.rect);
}

void AppWindows::forget(std::string_view label) {
    WebWindow* w = find(label);
    if (sway_ && w) sway_->forget(w->window());
    if (const auto it = asked_.find(label); it != asked_.end()) asked_.erase(it);
}

WebWindow* AppWindows::find(std::string_view label) {
    const auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

namespace {

// A present stamped with the server's time now: with the last user time of the app instead, a
// window manager that keeps focus from windows older than the active one's (openbox, after the
// person or a task worked in another window) leaves the window behind.
void present_now(GtkWindow* w) {
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w));
    const guint32 now = gw && GDK_IS_X11_WINDOW(gw) ? gdk_x11_get_server_time(gw) : GDK_CURRENT_TIME;
    gtk_window_present_with_time(w, now);
}

}  // namespace

void AppWindows::focus_main() {
    (void)on_ui([this] {
        WebWindow* w = find("main");
        if (w) {
            gtk_window_deiconify(w->window());
            gtk_widget_show(GTK_WIDGET(w->window()));
            present_now(w->window());
        }
        return w != nullptr;
    });
}

bool AppWindows::has_window(std::string_view label) {
    return on_ui([&] { return find(label) != nullptr; }).value_or(false);
}

Result<void> AppWindows::show(std::string_view label) {
    return with_window(label, [this](WebWindow& w) -> Result<void> {
        gtk_widget_show(GTK_WIDGET(w.window()));
        if (sway_) sway_->again(w.window());
        return {};
    });
}

Result<void> AppWindows::hide(std::string_view label) {
    return with_window(label, [](WebWindow& w) -> Result<void> {
        gtk_widget_hide(GTK_WIDGET(w.window()));
        return {};
    });
}

Result<void> AppWindows::minimize(std::string_view label) {
    return with_window(label, [this](WebWindow& w) -> Result<void> {
        // Sway keeps a minimized X window on the screen, tiled as before: it goes, so that
        // nothing of it is ever in a picture of the screen.
        if (sway_)
            gtk_widget_hide(GTK_WIDGET(w.window()));
        else
            gtk_window_iconify(w.window());
        return {};
    });
}

Result<void> AppWindows::unminimize(std::string_view label) {
    return with_window(label, [](WebWindow& w) -> Result<void> {
        gtk_window_deiconify(w.window());
        return {};
    });
}

Result<void> AppWindows::focus(std::string_view label) {
    return with_window(label, [](WebWindow& w) -> Result<void> {
        present_now(w.window());
        return {};
    });
}

Result<bool> AppWindows::is_visible(std::string_view label) {
    return with_window(label, [](WebWindow& w) -> Result<bool> {
        return gtk_widget_get_visible(GTK_WIDGET(w.window())) && !iconified(w.window());
    });
}

Result<void> AppWindows::set_size(std::string_view label, double width, double height) {
    return with_window(label, [&](WebWindow& w) -> Result<void> {
        // A window that is not resizable takes its size from its minimum.
        if (!gtk_window_get_resizable(w.window()))
            gtk_widget_set_size_request(GTK_WIDGET(w.window()), points(width), points(height));
        gtk_window_resize(w.window(), points(width), points(height));
        Asked& asked = asked_[w.label()];
        asked.rect.w = points(width), asked.rect.h = points(height);
        place_on_sway(w);
        return {};
    });
}

Result<void> AppWindows::set_position(std::string_view label, double x, double y) {
    return with_window(label, [&](WebWindow& w) -> Result<void> {
        Asked& asked = asked_[w.label()];
        asked.rect.x = points(x), asked.rect.y = points(y), asked.positioned = true;
        // Sway centres a floating X window on each request of its own; it is placed instead.
        if (sway_)
            place_on_sway(w);
        else
            gtk_window_move(w.window(), points(x), points(y));
        return {};
    });
}

Result<void> AppWindows::set_always_on_top(std::string_view label, bool on) {
    return with_window(label, [&](WebWindow& w) -> Result<void> {
        gtk_window_set_keep_above(w.window(), on);
        return {};
    });
}

Result<void> AppWindows::set_takes_focus(std::string_view label, bool on) {
    return with_window(label, [&](WebWindow& w) -> Result<void> {
        gtk_window_set_accept_focus(w.window(), on);
        gtk_window_set_focus_on_map(w.window(), on);
        return {};
    });
}

// WebKit's own page zoom, not a CSS scale: the page is laid out again in fewer CSS pixels, so
// media queries, viewport units and fixed elements follow, and text and pictures are drawn at
// the new device scale.
Result<void> AppWindows::set_zoom(std::string_view label, double factor) {
    return with_window(label, [&](WebWindow& w) -> Result<void> {
        webkit_web_view_set_zoom_level(w.view(), factor);
        return {};
    });
}

Result<std::optional<Monitor>> AppWindows::primary_monitor(std::string_view label) {
    return with_window(label, [](WebWindow& w) -> Result<std::optional<Monitor>> {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window()));
        GdkMonitor* m = gdk_display_get_primary_monitor(display);
        // An X server that marks no output as primary (Xvfb) treats its first one as such.
        if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
        if (!m) return std::optional<Monitor>{};
        return std::optional<Monitor>{monitor_facts(m)};
    });
}

Result<std::optional<Monitor>> AppWindows::current_monitor(std::string_view label) {
    return with_window(label, [](WebWindow& w) -> Result<std::optional<Monitor>> {
        GtkWidget* widget = GTK_WIDGET(w.window());
        gtk_widget_realize(widget);
        GdkMonitor* m = gdk_display_get_monitor_at_window(gtk_widget_get_display(widget),
                                                          gtk_widget_get_window(widget));
        if (!m) return std::optional<Monitor>{};
        return std::optional<Monitor>{monitor_facts(m)};
    });
}

Result<void> AppWindows::create_frame(std::string_view label, const Rect& rect) {
    return or_closing(on_ui([&]() -> Result<void> {
        forget(label);
        windows_.erase(std::string(label));
        auto frame = std::make_unique<WebWindow>(
            context_,
            WindowSpec{.label = std::string(label), .page = "frame.html", .title = window_title,
                       .width = points(rect.width), .height = points(rect.height), .decorated = false,
                       .resizable = false, .keep_above = true, .skip_taskbar = true, .accept_focus = false,
                       .bridge = false, .related = related_view()},
            sink_);
        GtkWindow* w = frame->window();
        gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_UTILITY);
        gtk_window_move(w, points(rect.x), points(rect.y));
        gtk_widget_show(GTK_WIDGET(w));
        if (sway_) {
            asked_[std::string(label)] = {{points(rect.x), points(rect.y), points(rect.width), points(rect.height)}, true};
            place_on_sway(*frame);
        } else {
            gtk_window_move(w, points(rect.x), points(rect.y));
        }
        windows_.emplace(std::string(label), std::move(frame));
        return {};
    }));
}

Result<void> AppWindows::ignore_mouse(std::string_view label) {
    return with_window(label, [](WebWindow& w) -> Result<void> {
        const UniqueHandle<cairo_region_t*, cairo_region_destroy> nothing(cairo_region_create());
        gtk_widget_input_shape_combine_region(GTK_WIDGET(w.window()), nothing.get());
        return {};
    });
}

Result<void> AppWindows::close(std::string_view label) {
    return or_closing(on_ui([&]() -> Result<void> {
        forget(label);
        if (windows_.erase(std::string(label)) == 0) return window_not_found(label);
        return {};
    }));
}

Result<void> AppWindows::yield_focus() {
    return or_closing(on_ui([]() -> Result<void> {
        GdkDisplay* display = gdk_display_get_default();
        if (display && GDK_IS_X11_DISPLAY(display))
            hand_focus_away(display, static_cast<long>(getpid()));
        return {};
    }));
}

std::optional<std::vector<WindowFrame>> AppWindows::visible_window_frames() {
    auto frames = on_ui([this] {
        std::vector<WindowFrame> frames;
        for (const auto& [label, w] : windows_) {
            GtkWidget* widget = GTK_WIDGET(w->window());
            GdkWindow* gdk = gtk_widget_get_window(widget);
            if (!gdk || !gtk_widget_get_visible(widget) || iconified(w->window())) continue;
            GdkRectangle r;
            gdk_window_get_frame_extents(gdk, &r);
            const int s = gdk_window_get_scale_factor(gdk);
            frames.push_back(WindowFrame{r.x * s, r.y * s, r.width * s, r.height * s});
        }
        return frames;
    });
    if (!frames) return std::nullopt;
    // Sway may show a window where its X client believes it is not, or shows one the client
    // believes minimized: what its own tree says is masked too, and without the tree nothing is.
    if (sway_) {
        const auto shown = SwayPlacement::own_windows();
        if (!shown) return std::nullopt;
        for (const control::Rect& r : *shown) frames->push_back(WindowFrame{r.x, r.y, r.w, r.h});
    }
    return frames;
}

// The single operations called here run in place: this job is already on the UI thread.
Result<WindowFacts> AppWindows::window_facts(std::string_view label) {
    return or_closing(on_ui([&] { return read_window_facts(*this, label); }));
}

Result<void> AppWindows::apply(const WindowPlan& plan) {
    return or_closing(on_ui([&] { return apply_plan(*this, plan); }));
}

void AppWindows::post_event(std::string event) {
    (void)post_to_ui([this, event = std::move(event)] { (void)emit("", event, nullptr); });
}

Result<void> AppWindows::emit(std::string_view target, std::string_view event, const nlohmann::json& payload) {
    return or_closing(on_ui([&]() -> Result<void> {
        const std::string name(event);
        if (target.empty()) {
            for (const auto& [label, w] : windows_)
                if (w->has_bridge()) w->deliver(name, payload);
            return {};
        }
        WebWindow* w = find(target);
        if (!w) return window_not_found(target);
        w->deliver(name, payload);
        return {};
    }));
}

}  // namespace tarvin::gtk
