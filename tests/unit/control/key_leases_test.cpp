#include "control/input/key_leases.h"

#include <gtest/gtest.h>

namespace tarvin::control {
namespace {

using Slot = KeyLeases::Slot;

// Binds `ch` where next() says and types it once (press and release).
std::uint8_t type(KeyLeases& leases, char32_t ch) {
    if (auto kc = leases.bound(ch)) {
        leases.pressed(*kc);
        leases.released(*kc);
        return *kc;
    }
    const auto slot = leases.next();
    EXPECT_TRUE(slot);
    if (slot->unread) leases.all_seen();  // as the platform does after its round trip
    leases.bind(slot->keycode, ch);
    leases.pressed(slot->keycode);
    leases.released(slot->keycode);
    return slot->keycode;
}

TEST(KeyLeases, FreeKeycodesGoFirstAndACharacterKeepsItsKeycode) {
    KeyLeases leases({200, 201, 202});
    EXPECT_EQ(type(leases, U'ش'), 200);
    EXPECT_EQ(type(leases, U'س'), 201);
    EXPECT_EQ(type(leases, U'ش'), 200);
    EXPECT_EQ(leases.next(), (Slot{202, false}));
    EXPECT_EQ(leases.bound(U'س'), 201);
    EXPECT_FALSE(leases.bound(U'ی'));
}

TEST(KeyLeases, TheLeastRecentlyUsedIsReusedOnlyOnceItsPressesWereSeen) {
    KeyLeases leases({200, 201});
    type(leases, U'ا');  // 200
    type(leases, U'ب');  // 201
    type(leases, U'ا');  // 200 again: 201 is now the older
    EXPECT_EQ(leases.next(), (Slot{201, true}));
    EXPECT_TRUE(leases.unread());
    leases.all_seen();
    EXPECT_FALSE(leases.unread());
    EXPECT_EQ(leases.next(), (Slot{201, false}));

    // A use after the round trip needs a new one before that keycode is taken.
    leases.bind(201, U'پ');
    leases.pressed(201);
    leases.released(201);
    EXPECT_EQ(leases.next(), (Slot{200, false}));  // its last use was before the round trip
    type(leases, U'ا');
    EXPECT_EQ(leases.next(), (Slot{201, true}));
}

TEST(KeyLeases, AKeycodeHeldDownIsNeverRebound) {
    KeyLeases leases({200, 201});
    const std::uint8_t held = 200;
    leases.bind(held, U'ж');
    leases.pressed(held);  // key_down, no release yet
    type(leases, U'ш');    // 201
    leases.all_seen();
    EXPECT_EQ(leases.next(), (Slot{201, false}));
    leases.pressed(201);
    EXPECT_FALSE(leases.next());  // both held
    leases.released(held);
    EXPECT_EQ(leases.next(), (Slot{200, true}));
}

TEST(KeyLeases, TakingBackFreesEveryBindingOnce) {
    KeyLeases leases({200, 201, 202});
    type(leases, U'a');
    type(leases, U'b');
    EXPECT_EQ(leases.take_back(), (std::vector<std::uint8_t>{200, 201}));
    EXPECT_TRUE(leases.take_back().empty());
    EXPECT_FALSE(leases.bound(U'a'));
    EXPECT_EQ(leases.next(), (Slot{200, false}));
}

TEST(KeyLeases, WithoutSpareKeycodesThereIsNoSlot) {
    KeyLeases leases({});
    EXPECT_FALSE(leases.next());
    EXPECT_FALSE(leases.unread());
}

}  // namespace
}  // namespace tarvin::control
