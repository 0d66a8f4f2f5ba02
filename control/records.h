#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "control/geo.h"

namespace tarvin::control {

// What has keyboard focus at the moment; empty texts and false when it cannot be read.
struct Focus {
    std::string app;    // title of the focused application
    std::string title;  // title of that application's focused window
    bool password_focused = false;  // the focused element is a password field

    friend bool operator==(const Focus&, const Focus&) = default;
};

// The accessible element under a screen point; empty texts and false when there is none.
struct Element {
    std::string name;  // first non-empty of the element's title, description and help
    std::string role;  // localized description of its role ("push button")
    bool password = false;
    bool editable = false;  // takes typed text, as a text field does

    friend bool operator==(const Element&, const Element&) = default;
};

// A top-level window as the desktop names it; empty texts where it cannot say.
struct WindowInfo {
    std::string app;               // the application's name (accessibility's, else the window class)
    std::string title;
    std::vector<std::string> ids;  // window class (WM_CLASS instance and class) or Wayland app id

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// Where an input event lands: the window and the element there (the focused one for keys).
struct InputTarget {
    WindowInfo window;
    Element element;

    friend bool operator==(const InputTarget&, const InputTarget&) = default;
};

// A top-level window that shows on the screen, and where its frame lies (physical pixels of
// the desktop, as the app's own window frames).
struct StackedWindow {
    WindowInfo window;
    Rect frame;

    friend bool operator==(const StackedWindow&, const StackedWindow&) = default;
};

// What the app may do on this system.
struct Perms {
    bool screen = false;         // the display can be captured
    bool accessibility = false;  // input can be posted and elements read

    friend bool operator==(const Perms&, const Perms&) = default;
};

// One capture as the runner receives it.
struct Shot {
    std::string jpeg;  // the JPEG bytes in padded standard Base64, no data-URL prefix
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Focus focus;
};

}  // namespace tarvin::control
