// The search for the focused element over a test double of the accessibility bus, and the
// scale of applications' accessible coordinates (no display needed).
#include <gtest/gtest.h>

#include <atspi/atspi-constants.h>

#include <map>

#include "control/platform/linux/accessibility_scale.h"
#include "control/platform/linux/focus_search.h"

namespace tarvin::control::linux_shared {
namespace {

constexpr std::uint64_t bit(int state) { return std::uint64_t{1} << state; }
constexpr std::uint64_t showing = bit(ATSPI_STATE_SHOWING);
constexpr std::uint64_t focused = bit(ATSPI_STATE_FOCUSED) | showing;

// A tree of objects on one application's bus, counting what the search reads.
class FakeTree final : public AccessibleTree {
public:
    struct Node {
        std::vector<std::string> children;
        std::uint64_t states = showing;
        std::uint32_t role = ATSPI_ROLE_PANEL;
    };

    std::vector<AccessibleRef> children(const AccessibleRef& a) override {
        ++reads;
        std::vector<AccessibleRef> out;
        for (const auto& c : nodes[a.path].children) out.push_back({a.bus, c});
        return out;
    }
    std::optional<std::uint64_t> states(const AccessibleRef& a) override {
        ++reads;
        if (!nodes.contains(a.path)) return std::nullopt;
        return nodes[a.path].states;
    }
    std::optional<std::uint32_t> role(const AccessibleRef& a) override {
        ++reads;
        return nodes[a.path].role;
    }

    // A window with `n` showing panels in a row, none focused.
    static FakeTree wide(int n) {
        FakeTree t;
        for (int i = 0; i < n; ++i) t.nodes["/w"].children.push_back("/p" + std::to_string(i));
        return t;
    }

    std::map<std::string, Node> nodes;
    int reads = 0;
};

const AccessibleRef window{":1.5", "/w"};

TEST(FocusSearch, FindsTheFocusedElementAndFailsSafeWhenItCannotLookEverywhere) {
    const SearchBudget small{50, std::chrono::milliseconds(1000)};
    struct Case {
        const char* what;
        FakeTree tree;
        std::optional<AccessibleRef> last_focused;
        bool password;
    };
    auto with_focus = [](int n, const std::string& at, std::uint32_t role) {
        FakeTree t = FakeTree::wide(n);
        t.nodes[at] = {{}, focused, role};
        return t;
    };
    Case cases[] = {
        {"a focused password field", with_focus(10, "/p3", ATSPI_ROLE_PASSWORD_TEXT), std::nullopt, true},
        {"a focused text field", with_focus(10, "/p3", ATSPI_ROLE_ENTRY), std::nullopt, false},
        {"nothing focused, every object read", FakeTree::wide(40), std::nullopt, false},
        {"nothing focused within the budget", FakeTree::wide(400), std::nullopt, true},
        {"a text field beyond the budget", with_focus(400, "/p300", ATSPI_ROLE_ENTRY), std::nullopt, true},
        {"a focus event named a text field beyond the budget", with_focus(400, "/p300", ATSPI_ROLE_ENTRY),
         AccessibleRef{":1.5", "/p300"}, false},
        {"a focus event named a password field", with_focus(400, "/p300", ATSPI_ROLE_PASSWORD_TEXT),
         AccessibleRef{":1.5", "/p300"}, true},
        {"the named object lost the focus: the walk decides", with_focus(10, "/p3", ATSPI_ROLE_PASSWORD_TEXT),
         AccessibleRef{":1.5", "/p9"}, true},
        {"an object of another application: the walk decides", with_focus(10, "/p3", ATSPI_ROLE_ENTRY),
         AccessibleRef{":1.9", "/p3"}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(focus_is_password(c.tree, window, c.last_focused, small), c.password);
    }
}

TEST(FocusSearch, AFocusEventSparesTheWalk) {
    FakeTree t = FakeTree::wide(400);
    t.nodes["/p300"] = {{}, focused, ATSPI_ROLE_PASSWORD_TEXT};
    EXPECT_TRUE(focus_is_password(t, window, AccessibleRef{":1.5", "/p300"}));
    EXPECT_EQ(t.reads, 2);  // its state and its role
}

TEST(AccessibilityScale, FromAWindowsExtentsAgainstItsXFrame) {
    const struct {
        Rect frame, extents;
        int scale;
    } cases[] = {
        {{0, 0, 1000, 800}, {0, 0, 1000, 800}, 1},
        {{200, 100, 1000, 800}, {100, 50, 500, 400}, 2},
        {{201, 101, 1001, 801}, {100, 50, 500, 400}, 2},  // an odd pixel of the frame
        {{0, 0, 1500, 1200}, {0, 0, 500, 400}, 3},
        {{0, 0, 1000, 800}, {0, 0, 500, 700}, 1},          // another window: no whole factor fits
        {{0, 0, 1000, 800}, {0, 0, 0, 0}, 1},
        {{0, 0, 1000, 800}, {0, 0, 2000, 1600}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(accessibility_scale(c.frame, c.extents), c.scale);
    EXPECT_EQ(to_accessible({1001, 499}, 2), (Point{500, 249}));
    EXPECT_EQ(to_accessible({-3, 7}, 2), (Point{-2, 3}));
    EXPECT_EQ(to_accessible({1001, 499}, 1), (Point{1001, 499}));
}

}  // namespace
}  // namespace tarvin::control::linux_shared
