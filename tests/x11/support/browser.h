#pragma once
#include <memory>
#include <optional>
#include <string>

#include "tests/x11/support/processes.h"

struct _XDisplay;

namespace tarvin::x11test {

// Debian's Chromium showing one text field that has the focus, in a profile of its own that
// goes away with it. The page writes the field's value into its title, percent-encoded so that
// no space is collapsed, and the title is the window's: what the browser received is read from
// the window manager's side, without asking the browser anything. Its accessibility is on, as
// with a screen reader running, so that the field can be read through AT-SPI too.
class FieldBrowser {
public:
    // Waits until its field has the keyboard focus; nothing when it did not get that far.
    static std::unique_ptr<FieldBrowser> start();
    ~FieldBrowser();
    FieldBrowser(const FieldBrowser&) = delete;
    FieldBrowser& operator=(const FieldBrowser&) = delete;

    pid_t pid() const { return child_->pid(); }
    // The field's value; nothing unless the field has the focus.
    std::optional<std::string> value();

private:
    FieldBrowser() = default;

    std::string dir_;
    _XDisplay* dpy_ = nullptr;
    std::unique_ptr<Child> child_;
};

}  // namespace tarvin::x11test
