#include "tests/x11/support/desktop.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace tarvin::x11test {

LayoutScope::LayoutScope(const std::string& layout) {
    EXPECT_EQ(run({"setxkbmap", "-layout", layout}), 0) << "setxkbmap -layout " << layout;
}

LayoutScope::~LayoutScope() { EXPECT_EQ(run({"setxkbmap", "-layout", "us"}), 0); }

std::unique_ptr<ExtraServer> ExtraServer::start(const std::vector<std::string>& extra) {
    // -displayfd 1: the server picks a free display and writes its number to our pipe.
    // -noreset: the server would otherwise reset, refusing connections, when its last client leaves.
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto server = std::make_unique<ExtraServer>();
    server->child_ = Child::start(argv, true);
    if (!server->child_) return nullptr;
    std::string number;
    char c = 0;
    while (read(server->child_->out(), &c, 1) == 1 && c != '\n') number += c;
    if (number.empty()) return nullptr;
    server->display_ = ":" + number;
    return server;
}

}  // namespace tarvin::x11test
