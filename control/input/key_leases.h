#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvin::control {

// Which spare keycodes are lent to which characters, and when one may be lent again.
//
// A client translates a key press with the keyboard mapping it holds when it reads the press,
// not the one of the moment the press was sent; a busy client reads late. So a keycode is
// rebound only once a round trip through the focused client has shown that it read every
// press made with the keycode (`all_seen`), and the one rebound is the least recently used.
// A keycode held down is never rebound.
class KeyLeases {
public:
    explicit KeyLeases(std::vector<std::uint8_t> spare);

    // The keycode bound to `ch` now.
    std::optional<std::uint8_t> bound(char32_t ch) const;

    // Where the next character goes: a free keycode, else the least recently used one not
    // held down. `unread` when a press made with it may not have been read yet: the caller
    // proves it read (and says so with `all_seen`) before binding. Nothing when every
    // keycode is held down or there are none.
    struct Slot {
        std::uint8_t keycode = 0;
        bool unread = false;
        friend bool operator==(const Slot&, const Slot&) = default;
    };
    std::optional<Slot> next() const;

    // Records that `keycode` now types `ch` (freshly bound: nothing yet to read).
    void bind(std::uint8_t keycode, char32_t ch);

    // A press or a release sent with a bound keycode.
    void pressed(std::uint8_t keycode);
    void released(std::uint8_t keycode);

    // A round trip showed that every press and release sent so far has been read.
    void all_seen();
    // Whether something sent with a bound keycode may still be unread.
    bool unread() const;

    // Forgets every binding; answers the keycodes to give back.
    std::vector<std::uint8_t> take_back();

    std::size_t size() const { return leases_.size(); }

private:
    struct Lease {
        std::uint8_t keycode = 0;
        std::optional<char32_t> ch;  // nothing while free
        std::uint64_t last_use = 0;  // the use counter at its last press or release
        bool down = false;
    };
    Lease* find(std::uint8_t keycode);

    std::vector<Lease> leases_;
    std::uint64_t uses_ = 0;  // presses and releases so far
    std::uint64_t seen_ = 0;  // the uses that a round trip proved read
};

}  // namespace tarvin::control
