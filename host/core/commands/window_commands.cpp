#include "host/core/commands/window_commands.h"

#include "control/platform/platform.h"
#include "host/core/window_geometry.h"

namespace tarvin {

namespace {
const char* const no_monitor = "no monitor";

Result<Json> done_or(Result<void> r) {
    if (!r) return fail(r.error());
    return Json(nullptr);
}

Result<Json> place(Shell& shell, std::string_view window, const Rect& r) {
    if (auto size = shell.set_size(window, r.width, r.height); !size) return fail(size.error());
    return done_or(shell.set_position(window, r.x, r.y));
}

// The shell's primary display, else the one the window is on.
Result<std::optional<Monitor>> shell_monitor(Shell& shell, std::string_view window) {
    auto monitor = shell.primary_monitor(window);
    if (monitor && !monitor.value()) monitor = shell.current_monitor(window);
    return monitor;
}

// The display, in points, on which a task's windows go: the one that captures take, from the
// same list, so that the bar and the frame always sit on the captured display. The shell's
// displays give the scale of points, and stand in where computer control is unavailable.
Result<Rect> task_display(Services& s, std::string_view window) {
    auto monitor = shell_monitor(s.shell, window);
    if (s.control) {
        if (auto displays = s.control->screen->displays(); displays && !displays->empty()) {
            const control::Rect& b = control::main_display(*displays).bounds;
            const double scale = monitor && monitor.value() ? monitor.value()->scale : 1.0;
            return logical_frame(Monitor{b.x, b.y, b.w, b.h, scale});
        }
    }
    if (!monitor) return fail(monitor.error());
    if (!monitor.value()) return fail(no_monitor);
    return logical_frame(*monitor.value());
}
}  // namespace

Result<Json> set_mode(Services& s, const Call& call) {
    Shell& shell = s.shell;
    const std::string_view window = call.window;
    const auto& mode = call.args.at("mode").get_ref<const std::string&>();
    if (mode == "hidden") {
        auto hidden = shell.hide(window);
        (void)shell.yield_focus();
        return done_or(std::move(hidden));
    }

    const auto placed = task_display(s, window);
    if (!placed) return fail(placed.error());
    const Rect display = *placed;

    if (mode == "dialog") {
        // The page may say how tall its dialog's content is; the table does not list this
        // optional argument, so it is checked here.
        std::optional<double> height;
        if (const auto it = call.args.find("height"); it != call.args.end()) {
            if (!it->is_number() || it->get<double>() < 0) return fail("invalid height");
            height = it->get<double>();
        }
        if (auto r = place(shell, window, dialog_rect(display, height)); !r) return r;
        if (auto r = shell.show(window); !r) return fail(r.error());
        if (auto r = shell.focus(window); !r) return fail(r.error());
        return done_or(shell.set_always_on_top(window, true));
    }

    if (auto r = place(shell, window, bar_rect(display)); !r) return r;
    // The bar never takes the focus from the application the task works in, and a dialog
    // that held it before gives it back.
    if (auto visible = shell.is_visible(window); visible && !visible.value()) {
        if (auto r = shell.show(window); !r) return fail(r.error());
    }
    (void)shell.yield_focus();
    return done_or(shell.set_always_on_top(window, true));
}

Result<Json> frame(Services& s, const Call& call) {
    Shell& shell = s.shell;
    for (const auto label : frame_labels)
        if (shell.has_window(label)) (void)shell.close(label);
    if (!call.args.at("on").get<bool>()) return Json(nullptr);

    if (!shell.has_window("agent")) return fail("no agent window");
    const auto display = task_display(s, "agent");
    if (!display) return fail(display.error());

    for (const auto& piece : frame_rects(*display)) {
        if (auto r = shell.create_frame(piece.label, piece.rect); !r) return fail(r.error());
        (void)shell.ignore_mouse(piece.label);
    }
    return Json(nullptr);
}

Result<Json> set_zoom(Services& s, const Call& call) {
    const int percent = call.args.at("percent").get<int>();
    if (percent < zoom_min_percent || percent > zoom_max_percent) return fail("zoom out of range");
    return done_or(s.shell.set_zoom(call.window, percent / 100.0));
}

}  // namespace tarvin
