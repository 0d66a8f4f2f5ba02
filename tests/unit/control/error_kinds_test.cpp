// The kind each control failure carries where it arises, and that the grab passes the screen's
// on unchanged: the page words the failure for the person by its kind. The performer's kinds are
// in perform_test.cpp.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "control/action.h"
#include "control/capture/grab.h"
#include "control/input/keys.h"
#include "control/sway/sway_message.h"
#include "tests/unit/control/fakes.h"

namespace tarvin::control {
namespace {

// Every error kind, for the test that checks each one passes through the grab unchanged.
constexpr ErrorKind all_kinds[] = {ErrorKind::refused, ErrorKind::unavailable, ErrorKind::lost, ErrorKind::timed_out,
                                   ErrorKind::invalid};

// A source that never yields a byte, for testing a reply that never arrives before the deadline.
struct Silence final : ByteSource {
    std::size_t read_some(char*, std::size_t, std::chrono::steady_clock::time_point) override { return 0; }
};

// A source that fills every read with 'x', so whatever is read is not a well-formed reply.
struct Noise final : ByteSource {
    std::size_t read_some(char* into, std::size_t n, std::chrono::steady_clock::time_point) override {
        std::fill_n(into, n, 'x');
        return n;
    }
};

// The failure of a call, or nothing when it succeeded.
template <class T>
std::optional<Error> failure_of(const Result<T>& r) {
    // A successful Result gives nullopt, so a case that unexpectedly succeeds fails the ASSERT
    // below instead of reading an empty error.
    if (r) return std::nullopt;
    return r.failure();
}

// soon is a real steady-clock deadline 5 ms after the test starts, and both sway cases read up to
// it.
TEST(ControlErrorKinds, ControlFailuresCarryTheKindOfWhereTheyArise) {
    const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    struct Case {
        const char* what;
        std::function<std::optional<Error>()> run;
        ErrorKind kind;
    } cases[] = {
        {"an action that is not JSON", [] { return failure_of(decode_action(std::string_view("{"))); },
         ErrorKind::invalid},
        {"an action of no known type",
         [] { return failure_of(decode_action(std::string_view(R"({"type":"teleport"})"))); }, ErrorKind::invalid},
        {"an action with a field of the wrong type",
         [] { return failure_of(decode_action(std::string_view(R"({"type":"click","x":"left","y":1})"))); },
         ErrorKind::invalid},
        {"a key nobody knows", [] { return failure_of(parse_keys("Cmd+t")); }, ErrorKind::invalid},
        {"sway says nothing before the deadline",
         [&] {
             Silence s;
             return failure_of(read_sway_reply(s, sway_type::get_tree, soon));
         },
         ErrorKind::timed_out},
        {"sway's answer is not an IPC message",
         [&] {
             Noise s;
             return failure_of(read_sway_reply(s, sway_type::get_tree, soon));
         },
         ErrorKind::unavailable},
        {"a desktop without displays",
         [] {
             // A default FakeScreen lists no displays, so the grab has nothing to capture.
             testing::FakeScreen screen;
             testing::FakeAccess access;
             return failure_of(grab(screen, access, {}));
         },
         ErrorKind::unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto failed = c.run();
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(failed->kind, c.kind) << failed->text;
    }
}

// For each kind, a one-display screen fails its capture with "no picture", and the grab returns
// that text and kind unchanged.
TEST(ControlErrorKinds, TheGrabPassesOnTheScreensKind) {
    for (const ErrorKind kind : all_kinds) {
        SCOPED_TRACE(std::string(kind_name(kind)));
        testing::FakeScreen screen;
        screen.list = {{1, true, {0, 0, 64, 48}}};
        screen.capture_error = "no picture";
        screen.error_kind = kind;
        testing::FakeAccess access;
        const auto grabbed = grab(screen, access, {});
        ASSERT_FALSE(grabbed.ok());
        EXPECT_EQ(grabbed.kind(), kind);
        EXPECT_EQ(grabbed.error(), "no picture");
    }
}

}  // namespace
}  // namespace tarvin::control
