#include "control/platform/x11/x11_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "control/platform/x11/evdev_keys.h"
#include "control/platform/x11/keyboard_layout.h"
#include "control/platform/x11/spare_keys.h"
#include "control/platform/x11/x11_connection.h"

namespace tarvin::control::x11 {

namespace {

// Decodes valid UTF-8 (as every decoded JSON string is) into scalar values.
std::vector<char32_t> scalars(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = len == 1 ? lead : len == 2 ? (lead & 0x1F) : len == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (std::size_t k = 1; k < len && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += len;
    }
    return out;
}

unsigned button_number(Button b) { return b == Button::left ? 1 : 3; }

class XTestSynth final : public InputSynth {
public:
    XTestSynth(std::unique_ptr<Connection> conn, std::optional<KeyboardLayout> layout)
        : conn_(std::move(conn)), dpy_(conn_->get()), layout_(std::move(layout)),
          spare_(*conn_, layout_ ? layout_->spare_keycodes() : std::vector<std::uint8_t>{}) {
        // Our events must get through even while another client holds a server grab.
        XTestGrabControl(dpy_, True);
    }

    ~XTestSynth() override {
        if (conn_->lost()) return;  // nothing is held on a server that is gone
        for (auto it = held_keys_.rbegin(); it != held_keys_.rend(); ++it) send_key(it->keycode, false);
        if (std::any_of(held_keys_.begin(), held_keys_.end(), [](const Held& h) { return h.shift; }))
            send_key(keycode_shift, false);
        for (auto it = held_buttons_.rbegin(); it != held_buttons_.rend(); ++it)
            XTestFakeButtonEvent(dpy_, *it, False, CurrentTime);
        XSync(dpy_, False);
        spare_.restore();
        XSync(dpy_, False);
    }

    Result<void> move(Point to) override {
        XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), to.x, to.y, CurrentTime);
        return flush();
    }

    Result<void> button_down(Button b, int) override {
        const unsigned n = button_number(b);
        XTestFakeButtonEvent(dpy_, n, True, CurrentTime);
        held_buttons_.push_back(n);
        return flush();
    }

    Result<void> button_up(Button b, int) override {
        const unsigned n = button_number(b);
        XTestFakeButtonEvent(dpy_, n, False, CurrentTime);
        if (auto it = std::find(held_buttons_.begin(), held_buttons_.end(), n); it != held_buttons_.end())
            held_buttons_.erase(it);
        return flush();
    }

    // Applications derive double clicks from timing and place, as with a real mouse.
    Result<void> click(Button b, int clicks) override {
        if (auto r = button_down(b, clicks); !r) return r;
        return button_up(b, clicks);
    }

    Result<void> key_down(Key k) override {
        auto held = resolve(k);
        if (!held) return Error{held.error()};
        if (held->shift) send_key(keycode_shift, true);
        send_key(held->keycode, true);
        if (held->bound) spare_.pressed(held->keycode);
        held_keys_.push_back(*held);
        return flush();
    }

    Result<void> key_up(Key k) override {
        auto it = std::find_if(held_keys_.rbegin(), held_keys_.rend(), [&](const Held& h) { return h.key == k; });
        if (it == held_keys_.rend()) return {};
        const Held h = *it;
        held_keys_.erase(std::next(it).base());
        send_key(h.keycode, false);
        if (h.shift) send_key(keycode_shift, false);
        if (h.bound) spare_.released(h.keycode);
        return flush();
    }

    Result<void> key_click(Key k) override {
        if (auto r = key_down(k); !r) return r;
        return key_up(k);
    }

    Result<void> type_text(std::string_view utf8) override {
        for (char32_t ch : scalars(utf8)) {
            auto stroke = stroke_for(ch);
            if (!stroke) return Error{stroke.error()};
            if (stroke->shift) send_key(keycode_shift, true);
            send_key(stroke->keycode, true);
            send_key(stroke->keycode, false);
            if (stroke->shift) send_key(keycode_shift, false);
            if (stroke->bound) {
                spare_.pressed(stroke->keycode);
                spare_.released(stroke->keycode);
            }
            if (auto r = flush(); !r) return r;
        }
        // Bound keys are given back when the synthesizer is discarded, not here: a long text
        // typed in pieces binds each of its characters once, not once per piece.
        return flush();
    }

    Result<void> scroll(Axis axis, std::int32_t lines) override {
        // Wheel buttons: 4 up, 5 down, 6 left, 7 right; one press and release per line.
        const unsigned n = axis == Axis::vertical ? (lines < 0 ? 4 : 5) : (lines < 0 ? 6 : 7);
        const std::int64_t count = lines < 0 ? -static_cast<std::int64_t>(lines) : lines;
        for (std::int64_t i = 0; i < count; ++i) {
            XTestFakeButtonEvent(dpy_, n, True, CurrentTime);
            XTestFakeButtonEvent(dpy_, n, False, CurrentTime);
            if (auto r = flush(); !r) return r;
        }
        return {};
    }

private:
    struct Held {
        Key key;
        std::uint8_t keycode = 0;
        bool shift = false;  // Shift pressed with it, to reach the character's level
        bool bound = false;  // a spare keycode bound to the character
    };

    Result<Held> resolve(Key k) {
        if (k.kind == Key::Kind::code) {
            const auto kc = evdev_keycode(k.code);
            if (!kc) return fail("no X key for the key code " + std::to_string(k.code));
            return Held{k, *kc, false, false};
        }
        auto stroke = stroke_for(k.ch);
        if (!stroke) return Error{stroke.error()};
        return Held{k, stroke->keycode, stroke->shift, stroke->bound};
    }

    struct CharStroke {
        std::uint8_t keycode = 0;
        bool shift = false;
        bool bound = false;
    };

    Result<CharStroke> stroke_for(char32_t ch) {
        if (ch == U'\n' || ch == U'\r') return CharStroke{keycode_return, false, false};
        if (ch == U'\t') return CharStroke{keycode_tab, false, false};
        if (layout_)
            if (auto s = layout_->find(ch)) return CharStroke{s->keycode, s->shift, false};
        auto kc = spare_.bind(ch);
        if (!kc) return Error{kc.error()};
        return CharStroke{*kc, false, true};
    }

    void send_key(std::uint8_t keycode, bool down) { XTestFakeKeyEvent(dpy_, keycode, down ? True : False, CurrentTime); }

    // Waits until the server has taken the events, so that the pauses between calls are real.
    Result<void> flush() {
        ErrorTrap trap(dpy_);
        const int code = trap.sync();
        if (code == ErrorTrap::lost_code) return fail(display_lost);
        if (code != 0) return fail("the X server refused a synthesized input event");
        return {};
    }

    std::unique_ptr<Connection> conn_;
    ::Display* dpy_;
    std::optional<KeyboardLayout> layout_;
    SpareKeys spare_;
    std::vector<Held> held_keys_;
    std::vector<unsigned> held_buttons_;
};

}  // namespace

Result<std::unique_ptr<InputSynth>> XTestInput::create() {
    auto conn = Connection::open(display_);
    if (!conn) return Error{conn.error()};
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension((*conn)->get(), &event_base, &error_base, &major, &minor))
        return fail("the X server has no XTest extension, so input cannot be synthesized");
    auto layout = KeyboardLayout::read((*conn)->get());
    return std::unique_ptr<InputSynth>(new XTestSynth(std::move(*conn), std::move(layout)));
}

}  // namespace tarvin::control::x11
