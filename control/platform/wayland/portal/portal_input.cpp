#include "control/platform/wayland/portal/portal_input.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>

#include "control/input/held_input.h"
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

// How long the seat needs to take a new session's device.
constexpr auto warm_up_time = 250ms;
// How long the window may take to read a pasted text, and a moment more for it to insert it.
constexpr auto paste_read_time = 1500ms;
constexpr auto paste_settle_time = 100ms;
constexpr auto clipboard_read_time = 1000ms;

std::int32_t button_code(Button b) { return b == Button::left ? btn_left : btn_right; }

// What one key becomes on the wire.
struct Press {
    bool sym = false;  // a keysym, else a Linux key code
    std::int32_t value = 0;
};

class PortalRaw final : public RawInput<Press> {
public:
    PortalRaw(std::shared_ptr<PortalSession> session, std::shared_ptr<XClipboard> clipboard,
              std::optional<x11::KeyboardLayout> layout)
        : session_(std::move(session)), clipboard_(std::move(clipboard)), layout_(std::move(layout)) {}

    Result<void> move(Point to) override {
        const auto stream = session_->stream();
        if (!stream) return fail(ErrorKind::lost, "the screen is no longer shared");
        return session_->pointer_to(to.x - stream->logical.x, to.y - stream->logical.y);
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

    Result<void> type_text(std::string_view utf8) override {
        const auto chars = decode_utf8(utf8);
        if (!chars) return fail(ErrorKind::invalid, "the text is not valid UTF-8");
        const bool by_keys = std::all_of(chars->begin(), chars->end(), [&](char32_t c) { return typable(c); });
        if (!by_keys) return paste(utf8);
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

    // Types by Ctrl+V with the text on the clipboard, and puts the person's text back after
    // the window has read it.
    Result<void> paste(std::string_view utf8) {
        if (!clipboard_)
            return fail(ErrorKind::unavailable,
                        "the text has characters that the keyboard layout lacks, and there is no clipboard");
        const auto saved = clipboard_->text(clipboard_read_time);
        const std::uint64_t offered = clipboard_->offered();
        clipboard_->set(std::string(utf8));
        // The compositor asks what the new clipboard holds before its Wayland clients see it;
        // a clipboard manager may read it at once. Ctrl+V waits for both.
        wait_until([&] { return clipboard_->offered() > offered; }, clipboard_read_time);
        for (std::uint64_t reads = clipboard_->served();;) {
            std::this_thread::sleep_for(paste_settle_time);
            const std::uint64_t now = clipboard_->served();
            if (now == reads) break;
            reads = now;
        }
        const std::uint64_t before = clipboard_->served();
        const Press ctrl{false, linux_code(vk::control)}, v{false, linux_code(ansi_code('v'))};
        Result<void> r = key(ctrl, true);
        if (r) r = key(v, true);
        if (r) r = key(v, false);
        const auto released = key(ctrl, false);
        if (r) r = released;
        if (r) {
            wait_until([&] { return clipboard_->served() > before; }, paste_read_time);
            std::this_thread::sleep_for(paste_settle_time);
        }
        clipboard_->set(saved);
        return r;
    }

    static void wait_until(const std::function<bool()>& done, std::chrono::milliseconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    }

    std::shared_ptr<PortalSession> session_;
    std::shared_ptr<XClipboard> clipboard_;
    std::optional<x11::KeyboardLayout> layout_;
};

}  // namespace

Result<std::unique_ptr<InputSynth>> PortalInput::create() {
    if (!session_->running()) return fail(ErrorKind::refused, "remote interaction was not allowed on this desktop");
    std::optional<x11::KeyboardLayout> layout;
    if (auto conn = x11::Connection::open(xdisplay_)) layout = x11::KeyboardLayout::read((*conn)->get());
    auto synth = std::make_unique<HeldInput<Press>>(std::make_unique<PortalRaw>(session_, clipboard_, std::move(layout)));

    std::lock_guard lock(mutex_);
    if (warmed_ != session_->id()) {
        // A Shift tap changes nothing on the screen, and the seat has the device after it.
        constexpr Key shift = Key::of_code(vk::shift);
        if (auto r = synth->key_click(shift); !r) return r.failure();
        std::this_thread::sleep_for(warm_up_time);
        warmed_ = session_->id();
    }
    return std::unique_ptr<InputSynth>(std::move(synth));
}

}  // namespace tarvin::control::portal
