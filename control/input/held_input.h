#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "control/platform/input.h"

namespace tarvin::control {

// What a platform presses, without remembering what is held. A key is resolved once, at its
// press, into the platform's `Stroke` (its key code, and whatever else it needs to let the key
// go again), which is handed back for the release.
template <class Stroke>
class RawInput {
public:
    virtual ~RawInput() = default;

    virtual Result<void> move(Point to) = 0;
    virtual Result<void> button(Button b, bool down) = 0;
    virtual Result<Stroke> resolve(Key k) = 0;
    virtual Result<void> key(const Stroke& s, bool down) = 0;
    virtual Result<void> type_text(std::string_view utf8) = 0;
    virtual bool pastes(std::string_view) const { return false; }
    virtual Result<void> scroll(Axis axis, std::int32_t lines) = 0;

    // False once the desktop is gone: nothing is held there, so nothing is let go.
    virtual bool connected() const { return true; }
    // After the last release, when the synthesizer is discarded.
    virtual void finish() {}
};

// An input synthesizer that keeps the keys and buttons it holds down and lets them go, in the
// reverse order, when it is discarded. A key or button counts as held from the moment its
// press is sent, even when the press then fails: it may have reached the desktop all the same.
template <class Stroke>
class HeldInput final : public InputSynth {
public:
    explicit HeldInput(std::unique_ptr<RawInput<Stroke>> raw) : raw_(std::move(raw)) {}

    ~HeldInput() override {
        if (raw_->connected()) {
            for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) (void)raw_->key(it->stroke, false);
            for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) (void)raw_->button(*it, false);
        }
        raw_->finish();
    }

    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    Result<void> move(Point to) override { return raw_->move(to); }

    Result<void> button_down(Button b, int) override {
        buttons_.push_back(b);
        return raw_->button(b, true);
    }

    Result<void> button_up(Button b, int) override {
        if (auto it = std::find(buttons_.begin(), buttons_.end(), b); it != buttons_.end()) buttons_.erase(it);
        return raw_->button(b, false);
    }

    // Applications count double clicks by time and place, as with a real mouse.
    Result<void> click(Button b, int clicks) override {
        if (auto r = button_down(b, clicks); !r) return r;
        return button_up(b, clicks);
    }

    Result<void> key_down(Key k) override {
        auto stroke = raw_->resolve(k);
        if (!stroke) return stroke.failure();
        keys_.push_back({k, *stroke});
        return raw_->key(*stroke, true);
    }

    // A key that is not held is not released: its release could let go of the person's own.
    Result<void> key_up(Key k) override {
        auto it = std::find_if(keys_.rbegin(), keys_.rend(), [&](const Held& h) { return h.key == k; });
        if (it == keys_.rend()) return {};
        const Stroke stroke = it->stroke;
        keys_.erase(std::next(it).base());
        return raw_->key(stroke, false);
    }

    Result<void> key_click(Key k) override {
        if (auto r = key_down(k); !r) return r;
        return key_up(k);
    }

    Result<void> type_text(std::string_view utf8) override { return raw_->type_text(utf8); }
    bool pastes(std::string_view utf8) const override { return raw_->pastes(utf8); }
    Result<void> scroll(Axis axis, std::int32_t lines) override { return raw_->scroll(axis, lines); }

private:
    struct Held {
        Key key;
        Stroke stroke;
    };

    std::unique_ptr<RawInput<Stroke>> raw_;
    std::vector<Held> keys_;
    std::vector<Button> buttons_;
};

}  // namespace tarvin::control
