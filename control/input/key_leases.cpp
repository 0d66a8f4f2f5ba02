#include "control/input/key_leases.h"

#include <algorithm>

namespace tarvin::control {

KeyLeases::KeyLeases(std::vector<std::uint8_t> spare) {
    for (std::uint8_t kc : spare) leases_.push_back({kc, std::nullopt, 0, false});
}

std::optional<std::uint8_t> KeyLeases::bound(char32_t ch) const {
    for (const Lease& l : leases_)
        if (l.ch == ch) return l.keycode;
    return std::nullopt;
}

std::optional<KeyLeases::Slot> KeyLeases::next() const {
    for (const Lease& l : leases_)
        if (!l.ch) return Slot{l.keycode, false};
    const Lease* oldest = nullptr;
    for (const Lease& l : leases_)
        if (!l.down && (!oldest || l.last_use < oldest->last_use)) oldest = &l;
    if (!oldest) return std::nullopt;
    return Slot{oldest->keycode, oldest->last_use > seen_};
}

void KeyLeases::bind(std::uint8_t keycode, char32_t ch) {
    if (Lease* l = find(keycode)) {
        l->ch = ch;
        l->down = false;
    }
}

void KeyLeases::pressed(std::uint8_t keycode) {
    if (Lease* l = find(keycode)) {
        l->last_use = ++uses_;
        l->down = true;
    }
}

void KeyLeases::released(std::uint8_t keycode) {
    if (Lease* l = find(keycode)) {
        l->last_use = ++uses_;
        l->down = false;
    }
}

void KeyLeases::all_seen() { seen_ = uses_; }

bool KeyLeases::unread() const { return uses_ > seen_; }

std::vector<std::uint8_t> KeyLeases::take_back() {
    std::vector<std::uint8_t> out;
    for (Lease& l : leases_)
        if (l.ch) {
            out.push_back(l.keycode);
            l = {l.keycode, std::nullopt, 0, false};
        }
    return out;
}

KeyLeases::Lease* KeyLeases::find(std::uint8_t keycode) {
    const auto it = std::find_if(leases_.begin(), leases_.end(), [&](const Lease& l) { return l.keycode == keycode; });
    return it == leases_.end() ? nullptr : &*it;
}

}  // namespace tarvin::control
