#include "control/input/perform.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "control/input/input_effects.h"
#include "control/input/keys.h"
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
// milliseconds of typing at most. A text the synthesizer pastes goes whole.
constexpr std::size_t type_piece = 16;

// Marks the typing of a text for the watcher (the gate's typing) while it lasts.
class TypingMark {
public:
    TypingMark(ActivityGate& gate, bool on) : gate_(gate), on_(on) {
        if (on_) gate_.set_typing(true);
    }
    ~TypingMark() {
        if (on_) gate_.set_typing(false);
    }
    TypingMark(const TypingMark&) = delete;
    TypingMark& operator=(const TypingMark&) = delete;

private:
    ActivityGate& gate_;
    bool on_;
};

// Failures of an action cut short by a stop.
constexpr const char* stopped_typing = "تایپ با درخواست توقف نیمه‌کاره ماند";
constexpr const char* stopped_before = "کار با درخواست توقف انجام نشد";

// A wait sleeps in slices this long, and a stop ends it at the next.
constexpr milliseconds wait_slice{100};

// How long a field that can be read is given to show a typed text, and how often it is read. A
// field shows typed text late when its application is busy; one that shows the whole text costs
// a single read.
constexpr milliseconds read_back_time{3000};
constexpr milliseconds read_back_poll{50};

// The bytes of the longest start of `text`, whole characters, that `shown` ends with.
std::size_t shown_start(std::string_view shown, std::string_view text) {
    for (std::size_t end = text.size(); end > 0; --end) {
        const bool boundary = end == text.size() || (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        if (boundary && shown.ends_with(text.substr(0, end))) return end;
    }
    return 0;
}

class Performer {
public:
    Performer(InputSynth& synth, Accessibility& access, Clock& clock, ActivityGate& gate, const Geo& geo, Guard& guard,
              bool confirmed)
        : synth_(synth), access_(access), clock_(clock), gate_(gate), geo_(geo), guard_(guard), confirmed_(confirmed) {}

    Result<Performed> run(const Action& a) {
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
        return fail(ErrorKind::invalid, "unknown action");
    }

private:
    // The guard's word on an event: nothing when it may go ahead.
    std::optional<Verdict> refusal(Verdict v) const {
        if (v.kind == Verdict::Kind::go || (v.kind == Verdict::Kind::ask && confirmed_)) return std::nullopt;
        return v;
    }
    std::optional<Verdict> check_point(std::int32_t x, std::int32_t y, Guard::PointUse use, const Action& a) {
        return refusal(guard_.at_point(to_screen(geo_, x, y), use, a.target));
    }
    static Performed refused(Verdict v, std::string done = {}) { return {std::move(done), std::move(v)}; }

    void quiet_for(std::uint64_t ms) { gate_.set_quiet_until(clock_.now_ms() + ms); }

    // Moves the pointer to a picture point; answers the screen point.
    Result<Point> go_to(std::int32_t x, std::int32_t y) {
        const Point p = to_screen(geo_, x, y);
        quiet_for(quiet_move);
        if (auto r = synth_.move(p); !r) return r.failure();
        gate_.expect_pointer(p.x, p.y);
        clock_.sleep(after_move);
        return p;
    }

    // click, double_click, right_click (clicks 1, 2, 1) and move (clicks 0).
    Result<Performed> pointer(const Action& a, Button b, int clicks, std::string_view said) {
        if (clicks > 0) {
            if (auto no = check_point(a.x, a.y, Guard::PointUse::press, a)) return refused(*no);
            if (gate_.stop_requested()) return fail(ErrorKind::refused, stopped_before);
        }
        if (auto p = go_to(a.x, a.y); !p) return p.failure();
        for (int i = 1; i <= clicks; ++i) {
            if (i > 1) clock_.sleep(between_clicks);
            if (auto r = synth_.click(b, i); !r) return r.failure();
        }
        return Performed{std::string(said) + at(a.x, a.y) + ".", {}};
    }

    // A drag presses what lies at its start and drops onto what lies at its end.
    Result<Performed> drag(const Action& a) {
        if (auto no = check_point(a.x, a.y, Guard::PointUse::press, a)) return refused(*no);
        if (auto no = check_point(a.x2, a.y2, Guard::PointUse::drag_end, a)) return refused(*no);
        if (gate_.stop_requested()) return fail(ErrorKind::refused, stopped_before);
        const auto start = go_to(a.x, a.y);
        if (!start) return start.failure();
        if (auto r = synth_.button_down(Button::left); !r) return r.failure();
        const Point to = to_screen(geo_, a.x2, a.y2);
        const std::int32_t dx = wrap_sub(to.x, start->x);
        const std::int32_t dy = wrap_sub(to.y, start->y);
        for (std::int64_t k = 1; k <= drag_steps; ++k) {
            quiet_for(quiet_move);
            // 64-bit so that k * d cannot overflow; the division truncates toward zero.
            const Point p{static_cast<std::int32_t>(start->x + k * dx / drag_steps),
                          static_cast<std::int32_t>(start->y + k * dy / drag_steps)};
            if (auto r = synth_.move(p); !r) return r.failure();
            gate_.expect_pointer(p.x, p.y);
            clock_.sleep(drag_step);
        }
        if (auto r = synth_.button_up(Button::left); !r) return r.failure();
        return Performed{"Dragged from " + at(a.x, a.y) + " to " + at(a.x2, a.y2) + ".", {}};
    }

    // Each piece is checked at the focus as it stands when the piece goes out, after the focus
    // had time to follow a piece before that ended in a tab, a line break or Escape.
    Result<Performed> type(const Action& a) {
        const std::size_t n = count_scalars(a.text);
        if (n > max_type_chars) return fail(ErrorKind::invalid, "متن برای تایپ بیش از ۱۰٬۰۰۰ نویسه است");
        quiet_for(quiet_action + quiet_per_char * n);
        const TypingMark mark(gate_, a.text.find('\x1b') == std::string::npos);
        std::size_t typed = 0;
        bool moved = false;  // the piece before ended in a tab, a line break or Escape
        for (std::string_view rest = a.text; !rest.empty();) {
            if (gate_.stop_requested()) return fail(ErrorKind::refused, stopped_typing);
            const std::size_t most = synth_.pastes(rest) ? rest.size() : type_piece;
            const std::string_view piece = rest.substr(0, type_piece_bytes(rest, most));
            KeyUse use = typing_use(piece);
            // A line break anywhere is asked about before anything is typed, not half way.
            if (typed == 0) use.enter = use.enter || typing_use(a.text).enter;
            if (moved) clock_.sleep(guard_.times().settle);
            moved = ends_moving_focus(piece);
            if (auto no = refusal(guard_.at_focus(use)))
                return refused(*no, typed ? "Typed " + std::to_string(typed) + " of " + std::to_string(n) + " characters." : "");
            if (gate_.stop_requested()) return fail(ErrorKind::refused, stopped_typing);
            if (auto r = synth_.type_text(piece); !r) return r.failure();
            typed += count_scalars(piece);
            rest.remove_prefix(piece.size());
        }
        return Performed{arrived(a.text, n), {}};
    }

    // What the focused field shows of a typed text where it can be read back, else what was sent.
    // A text that may have moved the focus (tab, line break) or sent something (Escape) is not
    // looked for.
    std::string arrived(std::string_view text, std::size_t n) {
        const std::string sent = "Typed " + std::to_string(n) + " characters";
        if (text.find_first_of("\t\n\r\x1b") != std::string_view::npos) return sent + ".";
        std::optional<std::string> shown = access_.text_before_caret();
        if (!shown) return sent + ".";
        const std::uint64_t deadline = clock_.now_ms() + read_back_time.count();
        while (!shown->ends_with(text) && clock_.now_ms() < deadline && !gate_.stop_requested()) {
            clock_.sleep(read_back_poll);
            if (auto again = access_.text_before_caret()) shown = std::move(again);
        }
        if (shown->ends_with(text)) return sent + "; the field shows all of them.";
        const std::size_t start = shown_start(*shown, text);
        return sent + ", but the field ends with only the first " + std::to_string(count_scalars(text.substr(0, start))) +
               " of them; missing at the end: \"" + std::string(text.substr(start)) + "\".";
    }

    // Every key but a modifier held after the first is checked at the focus just before it goes
    // down, after the focus had time to follow the keys before it.
    Result<Performed> key(const Action& a) {
        auto keys = parse_keys(a.text);
        if (!keys) return keys.failure();
        const std::vector<KeyUse> uses = key_uses(*keys);
        const std::size_t last = keys->size() - 1;
        std::size_t down = 0;      // keys held down so far
        bool moved_any = false;    // a key pressed that may have moved the focus
        std::optional<Verdict> no;
        Result<void> sent;
        for (std::size_t i = 0; i <= last; ++i) {
            const Key k = (*keys)[i];
            if (i == 0 || !is_modifier(k)) {
                if (moved_any) clock_.sleep(guard_.times().settle);
                if ((no = refusal(guard_.at_focus(uses[i])))) break;
            }
            moved_any = moved_any || !is_modifier(k);
            if (i == last) {
                sent = synth_.key_click(k);
                break;
            }
            if (sent = synth_.key_down(k); !sent) break;
            ++down;
            clock_.sleep(after_modifier);
        }
        // What went down goes up in reverse order, whatever came of the rest.
        for (std::size_t i = down; i-- > 0;) {
            (void)synth_.key_up((*keys)[i]);  // the synthesizer releases it when discarded anyway
            clock_.sleep(after_modifier);
        }
        if (!sent) return sent.failure();
        if (no) return refused(*no);
        return Performed{"Pressed " + a.text + ".", {}};
    }

    Result<Performed> scroll(const Action& a) {
        if (auto no = check_point(a.x, a.y, Guard::PointUse::scroll, a)) return refused(*no);
        if (auto p = go_to(a.x, a.y); !p) return p.failure();
        const std::int32_t n = std::clamp(a.amount, 1, 15);
        const bool horizontal = a.text == "left" || a.text == "right";
        const bool back = a.text == "up" || a.text == "left";
        if (auto r = synth_.scroll(horizontal ? Axis::horizontal : Axis::vertical, back ? -n : n); !r)
            return r.failure();
        return Performed{"Scrolled " + a.text + " " + std::to_string(n) + ".", {}};
    }

    // Answers the time actually waited: the request within 0.5 to 10 s, or less after a stop.
    Result<Performed> wait(const Action& a) {
        using std::chrono::nanoseconds;
        const double d = std::clamp(a.seconds, 0.5, 10.0);
        const auto whole = std::chrono::duration_cast<nanoseconds>(std::chrono::duration<double>(d));
        nanoseconds waited{0};
        while (waited < whole && !gate_.stop_requested()) {
            const nanoseconds step = std::min<nanoseconds>(wait_slice, whole - waited);
            clock_.sleep(step);
            waited += step;
        }
        const double seconds = waited == whole ? d : std::round(std::chrono::duration<double>(waited).count() * 10) / 10;
        return Performed{"Waited " + shortest_decimal(seconds) + " s.", {}};
    }

    static std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    }

    static std::string at(std::int32_t x, std::int32_t y) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }

    InputSynth& synth_;
    Accessibility& access_;
    Clock& clock_;
    ActivityGate& gate_;
    const Geo& geo_;
    Guard& guard_;
    bool confirmed_;
};

}  // namespace

std::string shortest_decimal(double v) {
    char buf[400];  // the longest fixed form of a double is under 330 characters
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return ec == std::errc{} ? std::string(buf, end) : std::string();
}

Result<Performed> act(InputFactory& input, Accessibility& access, Clock& clock, ActivityGate& gate, const Geo& geo,
                      const Action& action, Guard& guard, bool confirmed) {
    auto synth = input.create();
    if (!synth) return synth.failure();
    gate.set_quiet_until(clock.now_ms() + quiet_action);
    auto done = Performer(**synth, access, clock, gate, geo, guard, confirmed).run(action);
    if (done) gate.set_quiet_until(clock.now_ms() + quiet_after);
    return done;
}

}  // namespace tarvin::control
