#pragma once
#include <map>
#include <memory>
#include <string>

#include "host/core/shell.h"
#include "host/gtk/sway_placement.h"
#include "host/gtk/web_window.h"

namespace tarvin::gtk {

// The app's windows by label, and the shell operations on them. Every operation runs on the
// UI thread; calls from other threads wait for it there.
class AppWindows final : public Shell {
public:
    AppWindows(const WebContext& context, WebWindow::MessageSink sink);
    ~AppWindows() override;

    // The main window (visible, centred, focused) and the hidden runner window.
    void create_initial();
    WebWindow* find(std::string_view label);
    // Un-minimize, show and focus the main window; never fails.
    void focus_main();

    bool has_window(std::string_view label) override;
    Result<void> show(std::string_view label) override;
    Result<void> hide(std::string_view label) override;
    Result<void> minimize(std::string_view label) override;
    Result<void> unminimize(std::string_view label) override;
    Result<void> focus(std::string_view label) override;
    Result<bool> is_visible(std::string_view label) override;
    Result<void> set_size(std::string_view label, double width, double height) override;
    Result<void> set_position(std::string_view label, double x, double y) override;
    Result<void> set_always_on_top(std::string_view label, bool on) override;
    Result<void> set_takes_focus(std::string_view label, bool on) override;
    Result<void> set_zoom(std::string_view label, double factor) override;
    Result<std::optional<Monitor>> primary_monitor(std::string_view label) override;
    Result<std::optional<Monitor>> current_monitor(std::string_view label) override;
    Result<void> create_frame(std::string_view label, const Rect& rect) override;
    Result<void> ignore_mouse(std::string_view label) override;
    Result<void> close(std::string_view label) override;
    Result<void> yield_focus() override;
    std::optional<std::vector<WindowFrame>> visible_window_frames() override;
    Result<WindowFacts> window_facts(std::string_view label) override;
    Result<void> apply(const WindowPlan& plan) override;
    Result<void> emit(std::string_view target, std::string_view event, const nlohmann::json& payload) override;
    // An event with no payload to every page, without waiting for the UI thread.
    void post_event(std::string event);

private:
    // Runs `op` on the window on the UI thread, or fails when there is no such window.
    template <class F>
    auto with_window(std::string_view label, F&& op) -> decltype(op(std::declval<WebWindow&>()));

    WebKitWebView* related_view();
    // Where sway shows a window after a change of its size or place.
    void place_on_sway(WebWindow& w);
    void forget(std::string_view label);


    const WebContext& context_;
    WebWindow::MessageSink sink_;
    std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows_;
    // On sway, which neither minimizes nor places X windows as asked; else none.
    std::unique_ptr<SwayPlacement> sway_;
    // The last size and place asked for each window, in logical points.
    struct Asked {
        control::Rect rect;
        bool positioned = false;
    };
    std::map<std::string, Asked, std::less<>> asked_;
};

}  // namespace tarvin::gtk
