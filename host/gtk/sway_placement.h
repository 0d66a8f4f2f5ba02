#pragma once
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/geo.h"

namespace tarvin::gtk {

// Places the app's own X windows on sway, whose tiling ignores where an X client asks to be
// (it tiles them, or centres floating ones and holds them to a least size): each placed window
// floats on every workspace, borderless, at the rectangle asked, through sway's IPC. Sway moves
// a floating window back to the centre whenever its client asks for another size, and maps a
// window some time after it is shown, so a placement is checked against sway's window tree
// for a while after each request and asked again where sway shows the window elsewhere.
// Lives on the UI thread.
class SwayPlacement {
public:
    // Nothing unless the app's windows are X11 ones on a sway that answers its IPC.
    static std::unique_ptr<SwayPlacement> for_display(GdkDisplay* display);
    ~SwayPlacement();
    SwayPlacement(const SwayPlacement&) = delete;
    SwayPlacement& operator=(const SwayPlacement&) = delete;

    // Keeps `window` (realized here) at `rect`, in logical points.
    void place(GtkWindow* window, const control::Rect& rect);
    // Places `window` again where it was last asked to be (after it is shown anew).
    void again(GtkWindow* window);
    void forget(GtkWindow* window);

    // Where sway shows this process's windows now, whole, in logical points; nothing when its
    // tree cannot be read.
    static std::optional<std::vector<control::Rect>> own_windows();

private:
    explicit SwayPlacement(std::string minimum);
    void arm();
    bool check();

    std::string minimum_;  // the person's least floating size, set back after each move
    std::map<std::uint64_t, control::Rect> wanted_;  // by X window id
    std::chrono::steady_clock::time_point until_{};
    int settled_ = 0;
    guint timer_ = 0;
};

}  // namespace tarvin::gtk
