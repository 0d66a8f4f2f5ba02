#include "tests/wayland/support/portal_desktop.h"

#include <turbojpeg.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "base/base64.h"

namespace tarvin::portaltest {

std::unique_ptr<FixtureWindow> start_fixture(bool wayland) {
    setenv("GDK_BACKEND", wayland ? "wayland" : "x11", 1);
    // The compositor gives a new native window the keyboard only on the person's click.
    return FixtureWindow::start(wayland ? "Native Fixture" : "XWayland Fixture", !wayland);
}

bool while_answering(bool share, const std::function<bool()>& ask) {
    std::vector<std::string> argv{"/usr/bin/python3", PORTAL_DIALOG_ANSWER, share ? "share" : "cancel"};
    auto answerer = x11test::Child::start(argv, false);
    EXPECT_NE(answerer, nullptr) << "the dialog's answerer did not start";
    return ask();
}

std::optional<control::Rect> find_colour(const control::Image& img, std::array<std::uint8_t, 3> rgb) {
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (std::uint32_t y = 0; y < img.height; ++y) {
        const std::uint8_t* row = img.row(y);
        for (std::uint32_t x = 0; x < img.width; ++x) {
            const std::uint8_t* p = row + 4 * x;
            if (p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2]) continue;
            x0 = std::min(x0, static_cast<int>(x));
            y0 = std::min(y0, static_cast<int>(y));
            x1 = std::max(x1, static_cast<int>(x));
            y1 = std::max(y1, static_cast<int>(y));
        }
    }
    if (x1 < 0) return std::nullopt;
    return control::Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::array<std::uint8_t, 3> pixel(const control::Image& img, int x, int y) {
    const std::uint8_t* p = img.row(static_cast<std::uint32_t>(y)) + 4 * x;
    return {p[0], p[1], p[2]};
}

control::Image decode_shot(const std::string& base64_jpeg) {
    control::Image out;
    const auto bytes = base64_decode(base64_jpeg);
    if (!bytes) {
        ADD_FAILURE() << "the shot is not Base64";
        return out;
    }
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, space = 0;
    if (tjDecompressHeader3(tj, bytes->data(), bytes->size(), &w, &h, &sub, &space) == 0) {
        out.reshape(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
        if (tjDecompress2(tj, bytes->data(), bytes->size(), out.rgba.data(), w, 0, h, TJPF_RGBA, 0) != 0)
            ADD_FAILURE() << "the shot is not a JPEG";
    }
    tjDestroy(tj);
    return out;
}

control::Rect widget(const nlohmann::json& state, const char* name, control::Point offset) {
    const auto& g = state["geom"][name];
    return {g[0].get<int>() + offset.x, g[1].get<int>() + offset.y, g[2].get<int>(), g[3].get<int>()};
}

}  // namespace tarvin::portaltest
