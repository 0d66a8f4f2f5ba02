#include "host/core/commands/capture_commands.h"

#include <vector>

#include "control/capture/grab.h"
#include "control/guard/guard.h"
#include "host/core/commands/control_access.h"

namespace tarvin {

namespace {
constexpr const char* windows_unread = "پنجره‌های روی صفحه خوانده نشد";
}  // namespace

Result<Json> capture(Services& s, const Call&) {
    if (!s.control || !s.guard) return fail(ErrorKind::unavailable, no_control);
    const auto own = s.shell.visible_window_frames();
    if (!own) return fail(ErrorKind::unavailable, windows_unread);
    std::vector<control::Rect> windows;
    for (const WindowFrame& f : *own) windows.push_back({f.x, f.y, f.width, f.height});
    return guarded([&]() -> Result<Json> {
        // Terminals and password stores are masked like the app's own windows; a desktop that
        // does not say where they are gives no picture.
        const auto blocked = s.guard->blocked_areas();
        if (!blocked) return fail(ErrorKind::unavailable, windows_unread);
        windows.insert(windows.end(), blocked->begin(), blocked->end());
        auto g = control::grab(*s.control->screen, *s.control->access, windows);
        if (!g) return g.failure();
        s.state.geo.set(g->geo);
        const control::Shot& shot = g->shot;
        return Json{{"jpeg", shot.jpeg},
                    {"width", shot.width},
                    {"height", shot.height},
                    {"app", shot.focus.app},
                    {"title", shot.focus.title},
                    {"password_focused", shot.focus.password_focused}};
    });
}

}  // namespace tarvin
