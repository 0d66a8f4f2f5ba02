#include "control/platform/x11/x11_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <optional>
#include <vector>

#include "base/unicode_text.h"
#include "control/input/held_input.h"
#include "control/platform/linux/evdev_keys.h"
#include "control/platform/x11/keyboard_layout.h"
#include "control/platform/x11/spare_keys.h"
#include "control/platform/x11/x11_connection.h"

namespace tarvin::control::x11 {

using linux_shared::keycode_return;
using linux_shared::keycode_shift;
using linux_shared::keycode_tab;

namespace {

unsigned button_number(Button b) { return b == Button::left ? 1 : 3; }

// How one key or character is pressed: its keycode, with Shift to reach the character's level,
// or a spare keycode bound to the character.
struct XStroke {
    std::uint8_t keycode = 0;
    bool shift = false;
    bool bound = false;
};

class XTestRaw final : public RawInput<XStroke> {
public:
    XTestRaw(std::unique_ptr<Connection> conn, std::optional<KeyboardLayout> layout, Accessibility* access)
        : conn_(std::move(conn)), dpy_(conn_->get()), layout_(std::move(layout)), access_(access),
          spare_(*conn_, layout_ ? layout_->spare_keycodes() : std::vector<std::uint8_t>{},
                 [this] { return typed_shown(); }) {
        // Our events must get through even while another client holds a server grab.
        XTestGrabControl(dpy_, True);
    }

    bool connected() const override { return !conn_->lost(); }

    // Bound keys are given back here, not after each text: a long text typed in pieces binds
    // each of its characters once, not once per piece.
    void finish() override {
        if (conn_->lost()) return;
        XSync(dpy_, False);
        spare_.restore();
        XSync(dpy_, False);
    }

    Result<void> move(Point to) override {
        XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), to.x, to.y, CurrentTime);
        return flush();
    }

    Result<void> button(Button b, bool down) override {
        typed_.reset();
        XTestFakeButtonEvent(dpy_, button_number(b), down ? True : False, CurrentTime);
        return flush();
    }

    Result<XStroke> resolve(Key k) override {
        if (k.kind == Key::Kind::character) return stroke_for(k.ch);
        const auto kc = linux_shared::evdev_keycode(k.code);
        if (!kc) return fail(ErrorKind::unavailable, "no X key for the key code " + std::to_string(k.code));
        return XStroke{*kc, false, false};
    }

    Result<void> key(const XStroke& s, bool down) override {
        typed_.reset();
        send_stroke(s, down);
        return flush();
    }

    Result<void> type_text(std::string_view utf8) override {
        const auto text = decode_utf8(utf8);
        if (!text) return fail(ErrorKind::invalid, "the text to type is not valid UTF-8");
        for (char32_t ch : *text) {
            auto stroke = stroke_for(ch);
            if (!stroke) return stroke.failure();
            send_stroke(*stroke, true);
            send_stroke(*stroke, false);
            if (typed_ && ch >= 0x20 && ch != 0x7f) *typed_ += encode_utf8(std::u32string_view(&ch, 1));
            else typed_.reset();  // a line break or tab may leave the field
            if (auto r = flush(); !r) return r;
        }
        return {};
    }

    Result<void> scroll(Axis axis, std::int32_t lines) override {
        // Wheel buttons: 4 up, 5 down, 6 left, 7 right; one press and release per line.
        const unsigned n = axis == Axis::vertical ? (lines < 0 ? 4 : 5) : (lines < 0 ? 6 : 7);
        const std::int64_t count = lines < 0 ? -static_cast<std::int64_t>(lines) : lines;
        typed_.reset();
        for (std::int64_t i = 0; i < count; ++i) {
            XTestFakeButtonEvent(dpy_, n, True, CurrentTime);
            XTestFakeButtonEvent(dpy_, n, False, CurrentTime);
            if (auto r = flush(); !r) return r;
        }
        return {};
    }

private:
    void send_stroke(const XStroke& s, bool down) {
        if (down) {
            if (s.shift) send_key(keycode_shift, true);
            send_key(s.keycode, true);
            if (s.bound) spare_.pressed(s.keycode);
        } else {
            send_key(s.keycode, false);
            if (s.shift) send_key(keycode_shift, false);
            if (s.bound) spare_.released(s.keycode);
        }
    }

    Result<XStroke> stroke_for(char32_t ch) {
        if (ch == U'\n' || ch == U'\r') return XStroke{keycode_return, false, false};
        if (ch == U'\t') return XStroke{keycode_tab, false, false};
        if (layout_)
            if (auto s = layout_->find(ch)) return XStroke{s->keycode, s->shift, false};
        // Whether the field can be read is asked before the first bound key goes out, while the
        // window is not yet busy with it; a read that fails later means busy, not unreadable.
        if (!readable_) readable_ = access_ && access_->text_before_caret().has_value();
        auto kc = spare_.bind(ch);
        if (!kc) return kc.failure();
        return XStroke{*kc, false, true};
    }

    // The witness of the spare keys: the focused field's text ends with what was typed here.
    std::optional<bool> typed_shown() {
        if (!typed_ || !readable_.value_or(false)) return std::nullopt;
        const auto text = access_->text_before_caret();
        return text && text->ends_with(*typed_);
    }

    void send_key(std::uint8_t keycode, bool down) { XTestFakeKeyEvent(dpy_, keycode, down ? True : False, CurrentTime); }

    // Waits until the server has taken the events, so that the pauses between calls are real.
    Result<void> flush() {
        ErrorTrap trap(dpy_);
        return trap.check("the X server refused a synthesized input event");
    }

    std::unique_ptr<Connection> conn_;
    ::Display* dpy_;
    std::optional<KeyboardLayout> layout_;
    Accessibility* access_;
    // The characters typed so far, while nothing else was pressed that could change the field.
    std::optional<std::string> typed_ = std::string();
    std::optional<bool> readable_;  // whether the focused field's text could be read
    SpareKeys spare_;
};

}  // namespace

Result<std::unique_ptr<InputSynth>> XTestInput::create() {
    auto conn = Connection::open(display_);
    if (!conn) return conn.failure();
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension((*conn)->get(), &event_base, &error_base, &major, &minor))
        return fail(ErrorKind::unavailable, "the X server has no XTest extension, so input cannot be synthesized");
    auto layout = KeyboardLayout::read((*conn)->get());
    return std::unique_ptr<InputSynth>(
        new HeldInput<XStroke>(std::make_unique<XTestRaw>(std::move(*conn), std::move(layout), access_)));
}

}  // namespace tarvin::control::x11
