#pragma once
#include <functional>

#include "host/core/desktop.h"

namespace tarvin::gtk {

// URL opener, Downloads folder, file reveal and restart through GIO and D-Bus.
class GioDesktop final : public Desktop {
public:
    // `quit_for_relaunch` ends the event loop; the process then starts its new copy.
    explicit GioDesktop(std::function<void()> quit_for_relaunch) : quit_(std::move(quit_for_relaunch)) {}

    Result<void> open_url(std::string_view url) override;
    Result<std::filesystem::path> downloads_folder() override;
    Result<void> reveal(const std::filesystem::path& file) override;
    void relaunch() override;
    std::string platform_name() const override { return "linux"; }

    bool relaunch_requested() const { return relaunch_; }

private:
    std::function<void()> quit_;
    bool relaunch_ = false;
};

}  // namespace tarvin::gtk
