#include "host/core/commands/capture_commands.h"

#include <vector>

#include "control/grab.h"
#include "host/core/commands/control_access.h"

namespace tarvin {

Result<Json> capture(Services& s, const Call&) {
    if (!s.control) return fail(no_control);
    std::vector<control::Rect> windows;
    for (const WindowFrame& f : s.shell.visible_window_frames()) windows.push_back({f.x, f.y, f.width, f.height});
    return guarded([&]() -> Result<Json> {
        auto g = control::grab(*s.control->screen, *s.control->access, windows);
        if (!g) return fail(g.error());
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
