#include "host/core/commands/window_commands.h"

#include "control/platform/platform.h"
#include "host/core/window_geometry.h"

namespace tarvin {

namespace {
const char* const no_monitor = "no monitor";

Result<Json> done_or(Result<void> r) {
    if (!r) return r.failure();
    return Json(nullptr);
}

// The display, in points, on which a task's windows go: the one that captures take, from the
// same list, so that the bar and the frame always sit on the captured display. The shell's
// displays give the scale of points, and stand in where computer control is unavailable.
Result<Rect> task_display(Services& s, const Result<WindowFacts>& facts) {
    if (s.control) {
        if (auto displays = s.control->screen->displays(); displays && !displays->empty()) {
            const control::Rect& b = control::main_display(*displays).bounds;
            const double scale = facts && facts->monitor ? facts->monitor->scale : 1.0;
            return logical_frame(Monitor{b.x, b.y, b.w, b.h, scale});
        }
    }
    if (!facts) return facts.failure();
    if (!facts->monitor) return fail(ErrorKind::unavailable, no_monitor);
    return logical_frame(*facts->monitor);
}
}  // namespace

Result<Json> set_mode(Services& s, const Call& call) {
    using namespace window_step;
    Shell& shell = s.shell;
    const std::string window(call.window);
    const auto& mode = call.args.at("mode").get_ref<const std::string&>();
    if (mode == "hidden") return done_or(shell.apply({Hide{window}, YieldFocus{}}));

    const auto facts = shell.window_facts(window);
    const auto placed = task_display(s, facts);
    if (!placed) return placed.failure();
    const Rect display = *placed;

    if (mode == "dialog") {
        // The page may say how tall its dialog's content is; the table does not list this
        // optional argument, so it is checked here.
        std::optional<double> height;
        if (const auto it = call.args.find("height"); it != call.args.end()) {
            if (!it->is_number() || it->get<double>() < 0) return fail(ErrorKind::invalid, "invalid height");
            height = it->get<double>();
        }
        return done_or(shell.apply({Place{window, dialog_rect(display, height)}, TakesFocus{window, true},
                                    Show{window}, Focus{window}, KeepAbove{window}}));
    }

    // The bar never takes the focus from the application the task works in, not even when its
    // buttons are clicked: keys typed meanwhile would go into the bar. A dialog that held the
    // focus before gives it back.
    WindowPlan plan{Place{window, bar_rect(display)}, TakesFocus{window, false}};
    if (facts && !facts->visible) plan.push_back(Show{window});
    plan.push_back(YieldFocus{});
    plan.push_back(KeepAbove{window});
    return done_or(shell.apply(plan));
}

Result<Json> frame(Services& s, const Call& call) {
    using namespace window_step;
    Shell& shell = s.shell;
    WindowPlan plan;
    for (const auto label : frame_labels) plan.push_back(Close{std::string(label)});
    // The old frame goes whatever else happens.
    const auto only_close = [&](Result<Json> answer) {
        (void)shell.apply(plan);
        return answer;
    };
    if (!call.args.at("on").get<bool>()) return only_close(Json(nullptr));

    const auto facts = shell.window_facts("agent");
    if (!facts) return only_close(fail(ErrorKind::unavailable, "no agent window"));
    const auto display = task_display(s, facts);
    if (!display) return only_close(display.failure());

    for (const auto& piece : frame_rects(*display)) plan.push_back(Frame{piece.label, piece.rect});
    return done_or(shell.apply(plan));
}

Result<Json> set_zoom(Services& s, const Call& call) {
    const int percent = call.args.at("percent").get<int>();
    if (percent < zoom_min_percent || percent > zoom_max_percent) return fail(ErrorKind::invalid, "zoom out of range");
    return done_or(s.shell.set_zoom(call.window, percent / 100.0));
}

}  // namespace tarvin
