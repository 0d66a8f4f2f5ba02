#include "control/perform.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "control/cells.h"
#include "control/keys.h"
#include "base/unicode_text.h"

namespace tarvin::control {

namespace {

using std::chrono::milliseconds;

// Pauses that pace all input; applications rely on them to see distinct events.
constexpr milliseconds after_move{90};
constexpr milliseconds between_clicks{70};
constexpr milliseconds drag_step{25};
constexpr int drag_steps = 12;
constexpr milliseconds after_modifier{20};

// Quiet times, counted from the moment they are written.
constexpr std::uint64_t quiet_action = 1500;
constexpr std::uint64_t quiet_move = 800;
constexpr std::uint64_t quiet_after = 400;
constexpr std::uint64_t quiet_per_char = 15;

// Text goes out in pieces this long, and a stop is looked for before each: a few dozen
// milliseconds of typing at most.
constexpr std::size_t type_piece = 16;

// Marks the typing of a text for the watcher (TYPING) while it lasts.
class TypingMark {
public:
    explicit TypingMark(bool on) : on_(on) {
        if (on_) TYPING.exchange(true);
    }
    ~TypingMark() {
        if (on_) TYPING.exchange(false);
    }
    TypingMark(const TypingMark&) = delete;
    TypingMark& operator=(const TypingMark&) = delete;

private:
    bool on_;
};

class Performer {
public:
    Performer(InputSynth& synth, Clock& clock, const Geo& geo) : synth_(synth), clock_(clock), geo_(geo) {}

    Result<std::string> run(const Action& a) {
        switch (a.type) {
            case Action::Type::click: return pointer(a, Button::left, 1, "Clicked at ");
            case Action::Type::double_click: return pointer(a, Button::left, 2, "Double-clicked at ");
            case Action::Type::right_click: return pointer(a, Button::right, 1, "Right-clicked at ");
            case Action::Type::move: return pointer(a, Button::left, 0, "Moved the mouse to ");
            case Action::Type::drag: return drag(a);
            case Action::Type::type: return type(a);
            case Action::Type::key: return key(a);
            case Action::Type::scroll: return scroll(a);
            case Action::Type::wait: return wait(a);
        }
        return fail("unknown action");
    }

private:
    void quiet_for(std::uint64_t ms) { QUIET_UNTIL.exchange(clock_.now_ms() + ms); }

    void expect(Point p) {
        EXP_X.exchange(p.x);
        EXP_Y.exchange(p.y);
    }

    // Moves the pointer to a picture point; answers the screen point.
    Result<Point> go_to(std::int32_t x, std::int32_t y) {
        const Point p = to_screen(geo_, x, y);
        quiet_for(quiet_move);
        if (auto r = synth_.move(p); !r) return Error{r.error()};
        expect(p);
        clock_.sleep(after_move);
        return p;
    }

    // click, double_click, right_click (clicks 1, 2, 1) and move (clicks 0).
    Result<std::string> pointer(const Action& a, Button b, int clicks, std::string_view said) {
        if (auto p = go_to(a.x, a.y); !p) return Error{p.error()};
        for (int i = 1; i <= clicks; ++i) {
            if (i > 1) clock_.sleep(between_clicks);
            if (auto r = synth_.click(b, i); !r) return Error{r.error()};
        }
        return std::string(said) + at(a.x, a.y) + ".";
    }

    Result<std::string> drag(const Action& a) {
        const auto start = go_to(a.x, a.y);
        if (!start) return Error{start.error()};
        if (auto r = synth_.button_down(Button::left); !r) return Error{r.error()};
        const Point to = to_screen(geo_, a.x2, a.y2);
        const std::int32_t dx = wrap_sub(to.x, start->x);
        const std::int32_t dy = wrap_sub(to.y, start->y);
        for (std::int64_t k = 1; k <= drag_steps; ++k) {
            quiet_for(quiet_move);
            // 64-bit so that k * d cannot overflow; the division truncates toward zero.
            const Point p{static_cast<std::int32_t>(start->x + k * dx / drag_steps),
                          static_cast<std::int32_t>(start->y + k * dy / drag_steps)};
            if (auto r = synth_.move(p); !r) return Error{r.error()};
            expect(p);
            clock_.sleep(drag_step);
        }
        if (auto r = synth_.button_up(Button::left); !r) return Error{r.error()};
        return "Dragged from " + at(a.x, a.y) + " to " + at(a.x2, a.y2) + ".";
    }

    Result<std::string> type(const Action& a) {
        const std::size_t n = count_scalars(a.text);
        if (n > max_type_chars) return fail("متن برای تایپ بیش از ۱۰٬۰۰۰ نویسه است");
        quiet_for(quiet_action + quiet_per_char * n);
        const TypingMark mark(a.text.find('\x1b') == std::string::npos);
        for (std::string_view rest = a.text; !rest.empty();) {
            if (STOP.load()) return fail("تایپ با درخواست توقف نیمه‌کاره ماند");
            const std::string piece = utf8_prefix(rest, type_piece);
            if (auto r = synth_.type_text(piece); !r) return Error{r.error()};
            rest.remove_prefix(piece.size());
        }
        return "Typed " + std::to_string(n) + " characters.";
    }

    Result<std::string> key(const Action& a) {
        auto keys = parse_keys(a.text);
        if (!keys) return Error{keys.error()};
        const std::size_t held = keys->size() - 1;
        for (std::size_t i = 0; i < held; ++i) {
            if (auto r = synth_.key_down((*keys)[i]); !r) return Error{r.error()};
            clock_.sleep(after_modifier);
        }
        const auto clicked = synth_.key_click(keys->back());
        for (std::size_t i = held; i-- > 0;) {
            (void)synth_.key_up((*keys)[i]);  // the synthesizer releases it when discarded anyway
            clock_.sleep(after_modifier);
        }
        if (!clicked) return Error{clicked.error()};
        return "Pressed " + a.text + ".";
    }

    Result<std::string> scroll(const Action& a) {
        if (auto p = go_to(a.x, a.y); !p) return Error{p.error()};
        const std::int32_t n = std::clamp(a.amount, 1, 15);
        const bool horizontal = a.text == "left" || a.text == "right";
        const bool back = a.text == "up" || a.text == "left";
        if (auto r = synth_.scroll(horizontal ? Axis::horizontal : Axis::vertical, back ? -n : n); !r)
            return Error{r.error()};
        return "Scrolled " + a.text + " " + std::to_string(n) + ".";
    }

    Result<std::string> wait(const Action& a) {
        const double d = std::clamp(a.seconds, 0.5, 10.0);
        clock_.sleep(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(d)));
        return "Waited " + shortest_decimal(a.seconds) + " s.";
    }

    static std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    }

    static std::string at(std::int32_t x, std::int32_t y) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }

    InputSynth& synth_;
    Clock& clock_;
    const Geo& geo_;
};

}  // namespace

std::string shortest_decimal(double v) {
    char buf[400];  // the longest fixed form of a double is under 330 characters
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return ec == std::errc{} ? std::string(buf, end) : std::string();
}

Result<std::string> act(InputFactory& input, Clock& clock, const Geo& geo, const Action& action) {
    auto synth = input.create();
    if (!synth) return Error{synth.error()};
    QUIET_UNTIL.exchange(clock.now_ms() + quiet_action);
    auto said = Performer(**synth, clock, geo).run(action);
    if (said) QUIET_UNTIL.exchange(clock.now_ms() + quiet_after);
    return said;
}

}  // namespace tarvin::control
