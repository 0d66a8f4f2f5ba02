/*
 * Carries out a window plan and reads a window's facts through the shell's single operations:
 * apply_plan hands each step to carry_out, which maps it to one or two shell calls, and
 * read_window_facts checks the window, then its monitor and visibility.
 */
#include "host/core/window_plan.h"

#include "host/core/shell.h"

namespace tarvin {

namespace {

// Merges the lambdas into one callable so std::visit picks the one for the step's type.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Clang before 17 deduces an aggregate's arguments only through a guide.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

Result<void> carry_out(Shell& shell, const WindowStep& step) {
    using namespace window_step;
    return std::visit(
        Overloaded{
            [&](const Place& p) -> Result<void> {
                if (auto r = shell.set_size(p.window, p.rect.width, p.rect.height); !r) return r;
                return shell.set_position(p.window, p.rect.x, p.rect.y);
            },
            [&](const Show& s) { return shell.show(s.window); },
            [&](const Hide& h) { return shell.hide(h.window); },
            [&](const Focus& f) { return shell.focus(f.window); },
            [&](const KeepAbove& k) { return shell.set_always_on_top(k.window, true); },
            [&](const TakesFocus& t) { return shell.set_takes_focus(t.window, t.on); },
            [&](const YieldFocus&) -> Result<void> {
                (void)shell.yield_focus();
                // A failed yield is dropped, so this step never fails the plan.
                return {};
            },
            [&](const Close& c) -> Result<void> {
                // A missing window is no failure, and a failed close is dropped too.
                if (shell.has_window(c.window)) (void)shell.close(c.window);
                return {};
            },
            [&](const Frame& f) -> Result<void> {
                // Only creation can fail this step; a failed ignore_mouse is dropped.
                if (auto r = shell.create_frame(f.window, f.rect); !r) return r;
                (void)shell.ignore_mouse(f.window);
                return {};
            },
        },
        step);
}

}  // namespace

Result<void> apply_plan(Shell& shell, const WindowPlan& plan) {
    Result<void> answer;
    // Every step runs even after a failure; with failures at the second and fourth steps, the
    // second's error is answered.
    for (const WindowStep& step : plan)
        if (auto r = carry_out(shell, step); !r && answer) answer = std::move(r);
    return answer;
}

Error window_not_found(std::string_view window) {
    return Error{ErrorKind::unavailable, "window not found: " + std::string(window)};
}

Result<WindowFacts> read_window_facts(Shell& shell, std::string_view window) {
    if (!shell.has_window(window)) return window_not_found(window);
    auto monitor = shell.primary_monitor(window);
    // Only a successful but empty primary answer falls back to the current monitor; a failed
    // primary call is answered as is.
    if (monitor && !monitor.value()) monitor = shell.current_monitor(window);
    if (!monitor) return monitor.failure();
    const auto visible = shell.is_visible(window);
    if (!visible) return visible.failure();
    return WindowFacts{monitor.value(), visible.value()};
}

}  // namespace tarvin
