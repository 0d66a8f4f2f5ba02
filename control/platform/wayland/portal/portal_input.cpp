#include "control/platform/wayland/portal/portal_input.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>

#include "control/input/held_input.h"
#include "control/input/pointer_arrival.h"
#include "control/platform/linux/evdev_keys.h"
#include "control/platform/x11/keyboard_layout.h"
#include "control/platform/x11/x11_connection.h"
#include "base/unicode_text.h"

namespace tarvin::control::portal {

namespace {

using namespace std::chrono_literals;

constexpr std::int32_t btn_left = 0x110, btn_right = 0x111;

// The Linux key code at a fixed position (X keycodes are Linux key codes plus 8).
std::int32_t linux_code(std::uint16_t virtual_code) { return *linux_shared::evdev_keycode(virtual_code) - 8; }

// How long the seat needs to take a new session's keyboard; how long its pointer may take, and
// how often a motion is sent again meanwhile; how long any later motion may take to show, and
// how often it is sent again (a busy desktop's cast told a new place over 1.5 s late; the same
// point sent again changes nothing).
constexpr auto warm_up_time = 250ms;
constexpr auto warm_up_deadline = 3000ms;
constexpr auto warm_up_resend = 200ms;
constexpr auto motion_time = 3000ms;
constexpr auto motion_resend = 500ms;
// How long the window may take to read a pasted text.
constexpr auto paste_read_time = 1500ms;
constexpr auto clipboard_read_time = 1000ms;
// How long the compositor's clipboard keeper may take to ask for a new clipboard's text (it
// asks right after the compositor learnt the forms, but a busy compositor took over 300 ms).
constexpr auto keeper_read_time = 1000ms;
// How long the window is given to take in the text it read before the clipboard changes again.
constexpr auto give_back_time = 2000ms;

std::int32_t button_code(Button b) { return b == Button::left ? btn_left : btn_right; }

// What one key becomes on the wire.
struct Press {
    bool sym = false;  // a keysym, else a Linux key code
    std::int32_t value = 0;
};

class PortalRaw final : public RawInput<Press> {
public:
    PortalRaw(std::shared_ptr<PortalSession> session, std::shared_ptr<SharedCast> cast,
              std::shared_ptr<x11::XClipboard> clipboard, std::optional<x11::KeyboardLayout> layout, Clock& clock,
              bool pointer_warm, std::function<void()> on_pointer_warm)
        : session_(std::move(session)), cast_(std::move(cast)), clipboard_(std::move(clipboard)),
          layout_(std::move(layout)), clock_(clock), pointer_warm_(pointer_warm),
          on_pointer_warm_(std::move(on_pointer_warm)) {}

    // Where the cast tells the cursor, the motion counts only once it shows there. The session's
    // first motion, when the cast told no cursor before it, goes to the action's own point:
    // never a move the action did not ask for.
    Result<void> move(Point to) override {
        if (pointer_warm_ && !cast_->cursor()) return send_motion(to);
        return move_seen(to);
    }

    // A new session: the seat drops the events of its new devices for a while. A Shift tap
    // changes nothing on the screen, and the seat has the keyboard after it. Where the cast
    // tells the cursor, a motion one point beside it (within what the activity watcher lets
    // pass as the same place) is sent until it shows.
    Result<void> warm_up(bool keys) {
        if (keys) {
            const Press shift{false, linux_code(vk::shift)};
            Result<void> r = key(shift, true);
            const auto released = key(shift, false);
            if (!r) return r;
            if (!released) return released;
            clock_.sleep(warm_up_time);
        }
        if (pointer_warm_) return {};
        if (auto r = cast_->start(); !r) return r;
        const auto stream = session_->stream();
        const auto c = cast_->cursor();
        if (!stream || !c) return {};
        const Rect m = stream->logical;
        return move_seen({static_cast<std::int32_t>(c->x) + (c->x + 1 < m.x + m.w ? 1 : -1), static_cast<std::int32_t>(c->y)});
    }

    Result<void> button(Button b, bool down) override { return session_->pointer_button(button_code(b), down); }

    Result<Press> resolve(Key k) override {
        if (k.kind == Key::Kind::code) {
            const auto kc = linux_shared::evdev_keycode(k.code);
            if (!kc) return fail(ErrorKind::unavailable, "no key for the key code " + std::to_string(k.code));
            return Press{false, *kc - 8};
        }
        if (!typable(k.ch))
            return fail(ErrorKind::unavailable,
                        "the keyboard layout has no key for \"" + encode_utf8(std::u32string(1, k.ch)) + "\"");
        return Press{true, static_cast<std::int32_t>(x11::keysym_of(k.ch))};
    }

    Result<void> key(const Press& p, bool down) override {
        return p.sym ? session_->key_sym(p.value, down) : session_->key_code(p.value, down);
    }

    bool pastes(std::string_view utf8) const override {
        const auto chars = decode_utf8(utf8);
        return chars && !std::all_of(chars->begin(), chars->end(), [&](char32_t c) { return typable(c); });
    }

    Result<void> type_text(std::string_view utf8) override {
        const auto chars = decode_utf8(utf8);
        if (!chars) return fail(ErrorKind::invalid, "the text is not valid UTF-8");
        if (pastes(utf8)) return paste(utf8);
        for (char32_t c : *chars) {
            const Press p = c == U'\n' || c == U'\r' ? Press{false, linux_code(vk::return_)}
                            : c == U'\t'             ? Press{false, linux_code(vk::tab)}
                                                     : Press{true, static_cast<std::int32_t>(x11::keysym_of(c))};
            if (auto r = key(p, true); !r) return r;
            if (auto r = key(p, false); !r) return r;
        }
        return {};
    }

    Result<void> scroll(Axis axis, std::int32_t lines) override {
        if (lines == 0) return {};
        return session_->pointer_axis_discrete(axis == Axis::horizontal, lines);
    }

private:
    bool typable(char32_t c) const {
        if (c == U'\n' || c == U'\r' || c == U'\t') return true;
        return layout_ && layout_->find(c).has_value();
    }

    // Sends a motion until the cast shows it arrive; fails when the cast shows the pointer
    // elsewhere until the deadline. Until the session's pointer is warm, the motion is sent
    // again and again, and more time is given.
    Result<void> move_seen(Point to) {
        if (auto r = cast_->start(); !r) return r;
        const auto resend = pointer_warm_ ? motion_resend : warm_up_resend;
        const auto within = pointer_warm_ ? motion_time : warm_up_deadline;
        auto arrival = move_until_seen(to, [&] { return send_motion(to); }, [&] { return cast_->cursor(); }, clock_,
                                       resend, within);
        if (!arrival) return arrival.failure();
        if (*arrival == Arrival::missed)
            return fail(ErrorKind::timed_out, "the desktop did not move the pointer to (" + std::to_string(to.x) + ", " +
                                                  std::to_string(to.y) + ")");
        if (!pointer_warm_) {
            pointer_warm_ = true;
            on_pointer_warm_();
        }
        return {};
    }

    Result<void> send_motion(Point to) {
        const auto stream = session_->stream();
        if (!stream) return fail(ErrorKind::lost, "the screen is no longer shared");
        return session_->pointer_to(to.x - stream->logical.x, to.y - stream->logical.y);
    }

    // Types by Ctrl+V with the text on the clipboard, and puts the person's copy back after
    // the window has read it. The text is handed out only between the press and the window's
    // read; a copy the person made meanwhile is neither pasted nor overwritten.
    Result<void> paste(std::string_view utf8) {
        if (!clipboard_)
            return fail(ErrorKind::unavailable,
                        "the text has characters that the keyboard layout lacks, and there is no clipboard");
        auto saved = clipboard_->copy(clipboard_read_time);
        if (!saved)
            return fail(saved.kind(), "the text was not pasted, since the clipboard could not be kept: " + saved.error());
        if (auto r = clipboard_->offer(ClipboardOffer::typed(std::string(utf8))); !r) return r;
        // The compositor asks what the new clipboard holds before its Wayland clients see it,
        // and its own clipboard keeper asks for the text at once: that read is refused, and the
        // text is handed out only after it, so that the window's own read is the one counted.
        wait_until([&] { return clipboard_->offered() > 0; }, clipboard_read_time);
        wait_until([&] { return clipboard_->asked() > 0; }, keeper_read_time);
        clipboard_->open_paste();
        if (!clipboard_->owns()) {
            clipboard_->close_paste();
            return fail(ErrorKind::refused, "the text was not pasted: something else was copied to the clipboard meanwhile");
        }
        const Press ctrl{false, linux_code(vk::control)}, v{false, linux_code(ansi_code('v'))};
        Result<void> r = key(ctrl, true);
        if (r) r = key(v, true);
        if (r) r = key(v, false);
        const auto released = key(ctrl, false);
        if (r) r = released;
        const bool read = r && wait_until([&] { return clipboard_->served() > 0; }, paste_read_time);
        clipboard_->give_back_later(std::move(*saved), give_back_time);
        if (!r) return r;
        if (!read) return fail(ErrorKind::timed_out, "the window did not take the pasted text");
        return {};
    }

    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds within) {
        const auto deadline = clock_.mono() + within;
        while (!done()) {
            if (clock_.mono() >= deadline) return false;
            clock_.sleep(10ms);
        }
        return true;
    }

    std::shared_ptr<PortalSession> session_;
    std::shared_ptr<SharedCast> cast_;
    std::shared_ptr<x11::XClipboard> clipboard_;
    std::optional<x11::KeyboardLayout> layout_;
    Clock& clock_;
    bool pointer_warm_;
    std::function<void()> on_pointer_warm_;
};

}  // namespace

Result<std::unique_ptr<InputSynth>> PortalInput::create() {
    if (!session_->running()) return fail(ErrorKind::refused, "remote interaction was not allowed on this desktop");
    std::optional<x11::KeyboardLayout> layout;
    if (auto conn = x11::Connection::open(xdisplay_)) layout = x11::KeyboardLayout::read((*conn)->get());
    const std::string id = session_->id();
    std::lock_guard lock(mutex_);  // one warm-up at a time
    bool pointer_warm = false;
    {
        std::lock_guard l(pointer_mutex_);
        pointer_warm = pointer_warmed_ == id;
    }
    auto raw = std::make_unique<PortalRaw>(session_, cast_, clipboard_, std::move(layout), clock_, pointer_warm,
                                           [this, id] {
                                               std::lock_guard l(pointer_mutex_);
                                               pointer_warmed_ = id;
                                           });
    if (auto r = raw->warm_up(keys_warmed_ != id); !r) return r.failure();
    keys_warmed_ = id;
    return std::unique_ptr<InputSynth>(std::make_unique<HeldInput<Press>>(std::move(raw)));
}

}  // namespace tarvin::control::portal
