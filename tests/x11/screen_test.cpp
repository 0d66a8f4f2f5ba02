// Capture on a real X server: the displays, and pixels that match the screen whichever way
// they are read.
#include <gtest/gtest.h>
// Xlib after GoogleTest: its macros (None, Bool) clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "control/platform/x11/x11_screen.h"
#include "tests/x11/support/processes.h"

namespace tarvin::control::x11 {
namespace {

using namespace tarvin::x11test;

// The root window's pixels read here with plain Xlib, independently of the code under test.
Image read_root_independently(const Rect& r) {
    ::Display* dpy = XOpenDisplay(nullptr);
    XImage* im = XGetImage(dpy, DefaultRootWindow(dpy), r.x, r.y, static_cast<unsigned>(r.w),
                           static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
    Image out;
    out.reshape(static_cast<std::uint32_t>(r.w), static_cast<std::uint32_t>(r.h));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            const unsigned long p = XGetPixel(im, x, y);
            std::uint8_t* o = out.row(static_cast<std::uint32_t>(y)) + 4 * x;
            o[0] = (p >> 16) & 0xFF;
            o[1] = (p >> 8) & 0xFF;
            o[2] = p & 0xFF;
            o[3] = 0xFF;
        }
    XDestroyImage(im);
    XCloseDisplay(dpy);
    return out;
}

class ScreenTest : public ::testing::TestWithParam<X11Screen::Transfer> {
protected:
    static void SetUpTestSuite() { window = FixtureWindow::start().release(); }
    static void TearDownTestSuite() { delete window; }
    static inline FixtureWindow* window = nullptr;
};

TEST_P(ScreenTest, CaptureMatchesTheScreen) {
    auto screen = X11Screen::open("", GetParam());
    ASSERT_TRUE(screen) << screen.error();
    auto displays = (*screen)->displays();
    ASSERT_TRUE(displays) << displays.error();
    ASSERT_FALSE(displays->empty());

    ::Display* dpy = XOpenDisplay(nullptr);
    const Rect root{0, 0, DisplayWidth(dpy, 0), DisplayHeight(dpy, 0)};
    XCloseDisplay(dpy);
    // Xvfb has one monitor covering the screen; it names none primary.
    EXPECT_EQ(displays->front().bounds, root);

    Image shot;
    ASSERT_TRUE((*screen)->capture(displays->front(), shot));
    EXPECT_EQ((*screen)->transfer(), GetParam());
    ASSERT_EQ(shot.width, static_cast<std::uint32_t>(root.w));
    ASSERT_EQ(shot.height, static_cast<std::uint32_t>(root.h));

    // The swatch's known colour, where the window says the swatch is.
    const auto g = window->state()["geom"]["swatch"];
    for (int y = g[1].get<int>() + 2; y < g[1].get<int>() + g[3].get<int>() - 2; y += 7)
        for (int x = g[0].get<int>() + 2; x < g[0].get<int>() + g[2].get<int>() - 2; x += 7) {
            const std::uint8_t* p = shot.row(static_cast<std::uint32_t>(y)) + 4 * x;
            ASSERT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{230, 40, 170, 255}))
                << "at " << x << "," << y;
        }

    // Every pixel as an independent read has it, once the window has finished drawing.
    EXPECT_TRUE(eventually([&] {
        const Image reference = read_root_independently(root);
        return (*screen)->capture(displays->front(), shot) && shot.rgba == reference.rgba;
    }));

    // A part of the screen, of another size than the last capture.
    const Display part{0, false, Rect{g[0].get<int>() - 20, g[1].get<int>() - 20, 200, 120}};
    ASSERT_TRUE((*screen)->capture(part, shot));
    ASSERT_EQ(shot.width, 200u);
    ASSERT_EQ(shot.height, 120u);
    EXPECT_TRUE(shot.rgba == read_root_independently(part.bounds).rgba);
}

INSTANTIATE_TEST_SUITE_P(Transfers, ScreenTest,
                         ::testing::Values(X11Screen::Transfer::shared_memory, X11Screen::Transfer::get_image),
                         [](const auto& info) {
                             return info.param == X11Screen::Transfer::shared_memory ? "SharedMemory" : "GetImage";
                         });

}  // namespace
}  // namespace tarvin::control::x11
