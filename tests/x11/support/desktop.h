#pragma once
#include <memory>
#include <string>

#include "tests/x11/support/processes.h"

namespace tarvin::x11test {

// Switches the keyboard layout for a while (setxkbmap), back to "us" at the end.
class LayoutScope {
public:
    explicit LayoutScope(const std::string& layout);
    ~LayoutScope();
};

// A second X server of the test's own, started with `extra` arguments (for instance to leave
// an extension out), and ended when this goes away.
class ExtraServer {
public:
    static std::unique_ptr<ExtraServer> start(const std::vector<std::string>& extra);
    const std::string& display() const { return display_; }
    // Ends the server now, under its clients.
    void stop() { child_->stop(); }

private:
    std::unique_ptr<Child> child_;
    std::string display_;
};

}  // namespace tarvin::x11test
