#pragma once
#include <memory>
#include <mutex>

#include "control/platform/accessibility.h"
#include "control/platform/linux/atspi_bus.h"
#include "control/platform/linux/focus_search.h"
#include "control/platform/linux/focus_tracker.h"
#include "control/platform/x11/x11_connection.h"

namespace tarvin::control::x11 {

// Focus, elements and the front application. The window manager (EWMH) says which window is
// active or under a point and which process owns it; AT-SPI then reads that application:
// its name, the active window's title, the element under the point and the focused element,
// whose role tells a password field (ATSPI_ROLE_PASSWORD_TEXT). The focused element is the one
// that focus events named last, else found by a bounded walk of the window's tree. Windows of
// applications without accessibility still give their X title and class. Safe to use from
// any thread.
class X11Accessibility final : public Accessibility {
public:
    explicit X11Accessibility(std::unique_ptr<Connection> conn);

    Focus focus() override;
    Element element_at(Point at) override;
    std::optional<std::int64_t> front() override;
    void restore(std::int64_t pid) override;
    std::optional<InputTarget> focus_target() override;
    std::optional<InputTarget> target_at(Point at) override;
    std::optional<std::vector<StackedWindow>> shown_windows() override;
    std::optional<std::string> text_before_caret() override;

private:
    // The window manager's facts of the active window, or of the window under a point.
    struct XWindowFacts {
        std::optional<std::int64_t> pid;
        std::string title;
        std::vector<std::string> classes;  // WM_CLASS instance and class
        std::optional<Rect> frame;
    };
    XWindowFacts active_facts();
    XWindowFacts facts_at(Point at);
    // The element under the point and the name of its application.
    std::pair<std::string, Element> hit(const XWindowFacts& x, Point at);

    // Where keys go: the focused element under the active window of the active window's
    // application, and that application's name; with an application without accessibility, the
    // object that focus events named last while it holds the focus.
    struct FocusedElement {
        std::string app;
        linux_shared::FocusSearch search;
    };
    FocusedElement focused_element(const XWindowFacts& x);

    // The applications of one process, or every application when the process is unknown.
    std::vector<linux_shared::AccessibleRef> applications_of(std::optional<std::int64_t> pid);

    std::mutex x_mutex_;  // guards conn_
    std::unique_ptr<Connection> conn_;
    linux_shared::AtspiBus atspi_;
    linux_shared::FocusTracker tracker_;
};

}  // namespace tarvin::control::x11
