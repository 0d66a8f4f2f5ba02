#include "control/platform/wayland/wlr/wlr_input.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/unicode_text.h"
#include "control/input/held_input.h"
#include "control/platform/linux/evdev_keys.h"
#include "wayland/virtual-keyboard-unstable-v1-client-protocol.h"
#include "wayland/wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace tarvin::control::wlr {

namespace {

constexpr std::chrono::milliseconds seat_time{3000};
constexpr std::uint32_t keymap_format_xkb_v1 = 1;

// XKB's real modifiers, which its keymaps number from Shift (bit 0) to Mod5 (bit 7).
std::uint32_t modifier_bit(std::uint32_t code) {
    switch (code) {
        case KEY_LEFTSHIFT: return 1u << 0;
        case KEY_LEFTCTRL: return 1u << 2;
        case KEY_LEFTALT: return 1u << 3;  // Mod1
        case KEY_LEFTMETA: return 1u << 6; // Mod4
        default: return 0;
    }
}

std::uint32_t now_ms() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

}  // namespace

Result<std::shared_ptr<VirtualDevices>> VirtualDevices::create(std::shared_ptr<Session> session) {
    std::shared_ptr<VirtualDevices> d(new VirtualDevices());
    d->session_ = std::move(session);
    auto lock = d->session_->lock();
    Session& s = *d->session_;
    d->pointer_.reset(zwlr_virtual_pointer_manager_v1_create_virtual_pointer(s.pointer_manager(), s.seat()));
    d->keyboard_.reset(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(s.keyboard_manager(), s.seat()));
    if (auto r = d->upload_keymap(); !r) return r.failure();
    // The seat announces the new devices once it has taken them; events sent before are lost.
    constexpr std::uint32_t both = WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD;
    if (auto r = s.dispatch_until([&] { return (s.seat_caps() & both) == both; }, seat_time); !r)
        return fail(r.kind(), "the compositor did not take the virtual pointer and keyboard: " + r.error());
    // A harmless first event of each device, taken before any real one.
    zwlr_virtual_pointer_v1_motion(d->pointer_.get(), now_ms(), 0, 0);
    zwlr_virtual_pointer_v1_frame(d->pointer_.get());
    zwp_virtual_keyboard_v1_modifiers(d->keyboard_.get(), 0, 0, 0, 0);
    if (auto r = s.roundtrip(); !r) return r.failure();
    return d;
}

VirtualDevices::~VirtualDevices() {
    auto lock = session_->lock();
    // Gone before the round trip that makes the compositor forget them.
    pointer_.reset();
    keyboard_.reset();
    (void)session_->roundtrip();
}

Result<void> VirtualDevices::upload_keymap() {
    const std::string text = keymap_.text();
    Fd fd(memfd_create("tarvin-keymap", MFD_CLOEXEC));
    if (!fd || ftruncate(fd.get(), static_cast<off_t>(text.size() + 1)) != 0)
        return fail(ErrorKind::unavailable, "cannot make the keyboard map: " + std::string(std::strerror(errno)));
    void* at = mmap(nullptr, text.size() + 1, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (at == MAP_FAILED)
        return fail(ErrorKind::unavailable, "cannot make the keyboard map: " + std::string(std::strerror(errno)));
    std::memcpy(at, text.c_str(), text.size() + 1);
    munmap(at, text.size() + 1);
    zwp_virtual_keyboard_v1_keymap(keyboard_.get(), keymap_format_xkb_v1, fd.get(), static_cast<std::uint32_t>(text.size() + 1));
    return session_->roundtrip();
}

Result<void> VirtualDevices::move(Point to) {
    const Rect l = session_->layout();
    if (l.w <= 0 || l.h <= 0)
        return fail(ErrorKind::unavailable, "the compositor has no output to move the pointer on");
    // Absolute positions run over the whole layout, from 0 to its extent.
    const auto along = [](std::int32_t v, std::int32_t origin, std::int32_t extent) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{v} - origin, 0, extent - 1));
    };
    zwlr_virtual_pointer_v1_motion_absolute(pointer_.get(), now_ms(), along(to.x, l.x, l.w), along(to.y, l.y, l.h),
                                            static_cast<std::uint32_t>(l.w), static_cast<std::uint32_t>(l.h));
    zwlr_virtual_pointer_v1_frame(pointer_.get());
    return session_->roundtrip();
}

Result<void> VirtualDevices::button(std::uint32_t code, bool down) {
    zwlr_virtual_pointer_v1_button(pointer_.get(), now_ms(), code,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer_.get());
    return session_->roundtrip();
}

Result<void> VirtualDevices::scroll(Axis axis, std::int32_t lines) {
    // One wheel event of `lines` clicks; 15 units a click, as a mouse wheel reports.
    const std::uint32_t a = axis == Axis::vertical ? WL_POINTER_AXIS_VERTICAL_SCROLL : WL_POINTER_AXIS_HORIZONTAL_SCROLL;
    const std::uint32_t t = now_ms();
    zwlr_virtual_pointer_v1_axis_source(pointer_.get(), WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(pointer_.get(), t, a, wl_fixed_from_int(15 * lines), lines);
    zwlr_virtual_pointer_v1_frame(pointer_.get());
    return session_->roundtrip();
}

Result<void> VirtualDevices::key(std::uint32_t code, bool down) {
    zwp_virtual_keyboard_v1_key(keyboard_.get(), now_ms(), code,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    // The compositor takes a virtual keyboard's modifier state as told, not from its keys.
    if (const std::uint32_t bit = modifier_bit(code)) {
        depressed_ = down ? (depressed_ | bit) : (depressed_ & ~bit);
        zwp_virtual_keyboard_v1_modifiers(keyboard_.get(), depressed_, 0, 0, 0);
    }
    return session_->roundtrip();
}

Result<std::uint32_t> VirtualDevices::key_for(char32_t ch) {
    if (auto k = keymap_.key_for(ch)) return *k;
    const auto k = keymap_.bind(ch);
    if (!k) return fail(ErrorKind::unavailable, "no key can type the character U+" + std::to_string(std::uint32_t{ch}));
    if (auto r = upload_keymap(); !r) return r.failure();
    return *k;
}

Result<void> VirtualDevices::prepare(std::u32string_view text) {
    bool changed = false;
    std::size_t bound = 0;
    for (char32_t ch : text) {
        if (keymap_.key_for(ch) || bound == OwnKeymap::capacity()) continue;
        if (keymap_.bind(ch)) changed = true, ++bound;
    }
    return changed ? upload_keymap() : Result<void>{};
}

namespace {

// A key is pressed as its Linux input code.
class WlrRaw final : public RawInput<std::uint32_t> {
public:
    explicit WlrRaw(std::shared_ptr<VirtualDevices> d) : d_(std::move(d)) {}

    Result<void> move(Point to) override {
        auto lock = d_->session().lock();
        return d_->move(to);
    }

    Result<void> button(Button b, bool down) override {
        auto lock = d_->session().lock();
        return d_->button(b == Button::left ? BTN_LEFT : BTN_RIGHT, down);
    }

    Result<std::uint32_t> resolve(Key k) override {
        auto lock = d_->session().lock();
        if (k.kind == Key::Kind::character) return d_->key_for(k.ch);
        // The X11 table numbers keys as Linux input codes plus 8.
        const auto x = linux_shared::evdev_keycode(k.code);
        if (!x) return fail(ErrorKind::unavailable, "no key for the key code " + std::to_string(k.code));
        return std::uint32_t{*x} - 8;
    }

    Result<void> key(const std::uint32_t& code, bool down) override {
        auto lock = d_->session().lock();
        return d_->key(code, down);
    }

    Result<void> type_text(std::string_view utf8) override {
        const auto text = decode_utf8(utf8);
        if (!text) return fail(ErrorKind::invalid, "the text to type is not valid UTF-8");
        auto lock = d_->session().lock();
        if (auto r = d_->prepare(*text); !r) return r;
        for (char32_t ch : *text) {
            auto code = d_->key_for(ch);
            if (!code) return code.failure();
            if (auto r = d_->key(*code, true); !r) return r;
            if (auto r = d_->key(*code, false); !r) return r;
        }
        return {};
    }

    Result<void> scroll(Axis axis, std::int32_t lines) override {
        auto lock = d_->session().lock();
        return d_->scroll(axis, lines);
    }

private:
    std::shared_ptr<VirtualDevices> d_;
};

}  // namespace

Result<std::unique_ptr<InputSynth>> WlrInput::create() {
    return std::unique_ptr<InputSynth>(new HeldInput<std::uint32_t>(std::make_unique<WlrRaw>(devices_)));
}

}  // namespace tarvin::control::wlr
