// X errors on this layer's connections: each is reported on the connection whose request
// caused it, on whichever thread, while another thread keeps swapping Xlib's process-wide error
// handler as GDK's error traps do on the UI thread.
#include <gtest/gtest.h>
// Xlib after GoogleTest: its macros (None, Bool) clash with GoogleTest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "control/platform/x11/x11_connection.h"
#include "control/platform/x11/x11_input.h"
#include "control/platform/x11/x_clipboard.h"
#include "tests/x11/support/desktop.h"

namespace tarvin::control::x11 {
namespace {

using namespace std::chrono_literals;

std::atomic<int> handler_calls{0};
int count_a(::Display*, XErrorEvent*) { return ++handler_calls, 0; }
int count_b(::Display*, XErrorEvent*) { return ++handler_calls, 0; }

// A window id that names nothing any more: a request on it fails with BadWindow.
Window vanished_window(::Display* dpy) {
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    return w;
}

TEST(Connection, AnXErrorIsReportedOnTheConnectionThatCausedItOnly) {
    auto failing = Connection::open("");
    auto working = Connection::open("");
    ASSERT_TRUE(failing && working);
    ::Display* a = (*failing)->get();
    ::Display* b = (*working)->get();
    const Window gone = vanished_window(a);
    const Window own = XCreateSimpleWindow(b, DefaultRootWindow(b), 0, 0, 10, 10, 0, 0, 0);
    const Atom prop = XInternAtom(b, "TARVIN_TEST", False);

    constexpr int rounds = 300;
    std::atomic<bool> done{false};
    std::atomic<int> missed{0}, wrongly_reported{0};
    std::jthread failing_thread([&] {
        for (int i = 0; i < rounds; ++i) {
            ErrorTrap trap(a);
            XMapWindow(a, gone);
            if (trap.sync() != BadWindow) ++missed;
        }
    });
    std::jthread working_thread([&] {
        for (int i = 0; i < rounds; ++i) {
            ErrorTrap trap(b);
            const long value = i;
            XChangeProperty(b, own, prop, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
            if (trap.sync() != 0) ++wrongly_reported;
        }
    });
    std::jthread swapper([&] {
        while (!done) {
            XErrorHandler before = XSetErrorHandler(count_a);
            XSetErrorHandler(count_b);
            XSetErrorHandler(before);
        }
    });
    failing_thread.join();
    working_thread.join();
    done = true;
    swapper.join();

    EXPECT_EQ(missed, 0);
    EXPECT_EQ(wrongly_reported, 0);
    EXPECT_EQ(handler_calls, 0) << "errors of the layer's connections reached the process-wide handler";

    // An error outside any trap is dropped on its connection: it neither ends the process (as
    // Xlib's default handler would) nor shows up in a later trap of another connection.
    XSetErrorHandler(nullptr);
    XMapWindow(a, gone);
    XSync(a, False);
    ErrorTrap later(b);
    XMapWindow(b, own);
    EXPECT_EQ(later.sync(), 0);
    XDestroyWindow(b, own);
}

TEST(Connection, AnInnerTrapHidesTheOuterOneUntilItEnds) {
    auto conn = Connection::open("");
    ASSERT_TRUE(conn);
    ::Display* dpy = (*conn)->get();
    const Window gone = vanished_window(dpy);
    ErrorTrap outer(dpy);
    XMapWindow(dpy, gone);
    ASSERT_EQ(outer.sync(), BadWindow);
    {
        ErrorTrap inner(dpy);
        EXPECT_EQ(inner.sync(), 0);
        XDestroyWindow(dpy, gone);
        EXPECT_EQ(inner.sync(), BadWindow);
    }
    EXPECT_EQ(outer.sync(), BadWindow);
}

// XWayland may go away under a Wayland session: the process goes on, and input and the
// clipboard (whose thread meets the loss on its own) say computer control is unavailable.
TEST(Connection, LosingTheServerMakesControlUnavailableWithoutEndingTheProcess) {
    auto server = x11test::ExtraServer::start({});
    ASSERT_TRUE(server);
    auto synth = XTestInput(server->display()).create();
    ASSERT_TRUE(synth) << synth.error();
    auto clipboard = XClipboard::open(server->display());
    ASSERT_TRUE(clipboard) << clipboard.error();
    ASSERT_TRUE((*clipboard)->offer(ClipboardOffer::typed("x")));
    auto conn = Connection::open(server->display());
    ASSERT_TRUE(conn);
    ASSERT_TRUE((*synth)->move({10, 10}));

    server->stop();
    const auto moved = (*synth)->move({20, 20});
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), display_lost);
    const auto copy = (*clipboard)->copy(1s);
    ASSERT_FALSE(copy);
    EXPECT_EQ(copy.error(), display_lost);
    EXPECT_FALSE((*clipboard)->owns());
    ErrorTrap trap((*conn)->get());
    EXPECT_EQ(trap.sync(), ErrorTrap::lost_code);
    EXPECT_TRUE((*conn)->lost());
    EXPECT_FALSE(XTestInput(server->display()).create());
}

// The kind each X failure carries, by which the page words it for the person.
TEST(Connection, FailuresCarryTheKindOfTheirCause) {
    auto server = x11test::ExtraServer::start({});
    ASSERT_TRUE(server);
    auto synth = XTestInput(server->display()).create();
    auto clipboard = XClipboard::open(server->display());
    auto conn = Connection::open(server->display());
    ASSERT_TRUE(synth && clipboard && conn);
    ASSERT_TRUE((*clipboard)->offer(ClipboardOffer::typed("x")));
    ::Display* dpy = (*conn)->get();
    const Window gone = vanished_window(dpy);
    const auto failure_of = [](const auto& r) -> std::optional<Error> {
        if (r) return std::nullopt;
        return r.failure();
    };
    struct Case {
        const char* what;
        std::function<std::optional<Error>()> run;
        ErrorKind kind;
    };
    const Case live[] = {
        {"a display that does not exist", [&] { return failure_of(Connection::open(":4711")); },
         ErrorKind::unavailable},
        {"a request the server refuses",
         [&] {
             ErrorTrap trap(dpy);
             XMapWindow(dpy, gone);
             return failure_of(trap.check("the window could not be shown"));
         },
         ErrorKind::refused},
    };
    const Case lost[] = {
        {"input", [&] { return failure_of((*synth)->move({20, 20})); }, ErrorKind::lost},
        {"the clipboard", [&] { return failure_of((*clipboard)->copy(1s)); }, ErrorKind::lost},
        {"a request in a trap", [&] { return failure_of(ErrorTrap(dpy).check("unused")); }, ErrorKind::lost},
        {"input on a new connection", [&] { return failure_of(XTestInput(server->display()).create()); },
         ErrorKind::unavailable},
    };
    const auto check = [](const Case& c) {
        SCOPED_TRACE(c.what);
        const auto failed = c.run();
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(failed->kind, c.kind) << failed->text;
    };
    for (const Case& c : live) check(c);
    server->stop();
    for (const Case& c : lost) check(c);
}

}  // namespace
}  // namespace tarvin::control::x11
