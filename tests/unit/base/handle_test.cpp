/*
 * Tests two owning wrappers by plugging in plain functions that only count or record what the
 * wrappers ask of them. RefPtr is given increment and decrement functions over a counter, so every
 * case reads the counter to see which references were taken and dropped. UniqueHandle is given a
 * free function that logs each value it frees, with -1 as the empty value, and a second instance
 * holds pointers with null as empty. The cases cover adopting, moving, self moves, reset and
 * release.
 */
#include "base/handle.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarvin {
namespace {

// A counted object that starts with the one reference its maker hands out.
struct Counted {
    // Starts at 1 to stand for the reference the maker hands out, so adopting leaves it at 1 while
    // the owner lives and brings it to 0 once the owner is gone.
    int refs = 1;
};
// These two functions are RefPtr's only link to the count, so each call the pointer makes shows up
// as a step in refs.
void count_ref(Counted* c) { ++c->refs; }
void count_unref(Counted* c) { --c->refs; }
using CountedPtr = RefPtr<Counted, count_ref, count_unref>;

TEST(RefPtr, AddsAndDropsExactlyTheReferencesItHolds) {
    // Each case runs on two fresh objects with one reference each (the maker's); `during` is
    // what the counts are while the owners of the case are alive, `after` once they are gone.
    const struct {
        std::string name;
        // `run` must call `check` while the owners it made are still in scope, because the
        // `during` counts are taken there, before their destructors run.
        std::function<void(Counted&, Counted&, const std::function<void()>& check)> run;
        // `after` is `during` minus what the owners still held when they went; for "ref adds one
        // of its own", 2 while p lives, then 1.
        int during_a, during_b, after_a, after_b;
    } cases[] = {
        {"adopt takes over the maker's reference",
         [](Counted& a, Counted&, auto& check) {
             // Adopting counts nothing, so the 0 afterwards shows that the maker's own reference
             // was released.
             auto p = CountedPtr::adopt(&a);
             check();
         },
         1, 1, 0, 1},
        {"ref adds one of its own",
         [](Counted& a, Counted&, auto& check) {
             auto p = CountedPtr::ref(&a);
             check();
         },
         2, 1, 1, 1},
        {"a null pointer is neither counted nor released",
         [](Counted&, Counted&, auto& check) {
             // Both ways of taking a null pointer must skip the counting functions, which would
             // otherwise write through the null pointer.
             auto p = CountedPtr::ref(nullptr);
             auto q = CountedPtr::adopt(nullptr);
             check();
         },
         1, 1, 1, 1},
        {"a move hands the reference on without counting",
         [](Counted& a, Counted&, auto& check) {
             auto p = CountedPtr::ref(&a);
             // Only q releases at the end, so a falls back to 1 and not to 0.
             CountedPtr q(std::move(p));
             check();
         },
         2, 1, 1, 1},
        {"move assignment drops the reference it replaces",
         [](Counted& a, Counted& b, auto& check) {
             auto p = CountedPtr::ref(&a);
             auto q = CountedPtr::ref(&b);
             // b is already back at 1 when `check` runs: assigning over q released b's reference
             // at once, not at the end of the scope.
             q = std::move(p);
             check();
         },
         2, 1, 1, 1},
        {"self move assignment keeps the reference",
         [](Counted& a, Counted&, auto& check) {
             auto p = CountedPtr::ref(&a);
             auto& same = p;
             // The self move goes through a second name for the same pointer, and the count must
             // stay at 2, with nothing released early.
             p = std::move(same);
             check();
         },
         2, 1, 1, 1},
        {"reset drops it at once",
         [](Counted& a, Counted&, auto& check) {
             auto p = CountedPtr::ref(&a);
             p.reset();
             check();
         },
         1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        // Fresh objects for each case, so no count is carried from one case into the next.
        Counted a, b;
        c.run(a, b, [&] {
            EXPECT_EQ(a.refs, c.during_a) << c.name;
            EXPECT_EQ(b.refs, c.during_b) << c.name;
        });
        EXPECT_EQ(a.refs, c.after_a) << c.name;
        EXPECT_EQ(b.refs, c.after_b) << c.name;
    }
}

TEST(RefPtr, ReadsAsThePointerItHolds) {
    Counted a;
    auto p = CountedPtr::ref(&a);
    EXPECT_TRUE(p);
    EXPECT_EQ(p.get(), &a);
    // 2 is the maker's reference plus the one `ref` took.
    EXPECT_EQ(p->refs, 2);
    CountedPtr q(std::move(p));
    // A moved-from pointer reads as empty.
    EXPECT_FALSE(p);
    EXPECT_EQ(q.get(), &a);
    EXPECT_FALSE(CountedPtr(nullptr));
}

// A free function cannot capture, so the log is global and each case clears it before running.
std::vector<int> freed;
void record_free(int h) { freed.push_back(h); }
using Numbered = UniqueHandle<int, record_free, -1>;

TEST(UniqueHandle, FreesEachHandleOnceAndNothingElse) {
    const struct {
        std::string name;
        std::function<void()> run;
        std::vector<int> freed;
    } cases[] = {
        {"freed when it goes", [] { Numbered h(3); }, {3}},
        {"zero is a handle like any other", [] { Numbered h(0); }, {0}},
        {"nothing held, nothing freed", [] { Numbered h; Numbered n(-1); }, {}},
        {"a move hands it on",
         [] {
             Numbered h(3);
             // Only m frees 3; the moved-from h frees nothing, so 3 is logged once.
             Numbered m(std::move(h));
         },
         {3}},
        {"move assignment frees what it replaces first",
         [] {
             Numbered h(3);
             Numbered m(4);
             m = std::move(h);
             // 4 is freed during the assignment, and m frees 3 when the scope ends, which gives
             // the order {4, 3}.
             EXPECT_EQ(freed, std::vector<int>{4});
         },
         {4, 3}},
        {"self move assignment keeps it",
         [] {
             Numbered h(3);
             auto& same = h;
             h = std::move(same);
             EXPECT_EQ(h.get(), 3);
         },
         {3}},
        {"released, it is the caller's",
         [] {
             Numbered h(3);
             // `release` returns the value and empties the handle, so nothing is freed when h
             // goes.
             EXPECT_EQ(h.release(), 3);
             EXPECT_FALSE(h);
         },
         {}},
        {"reset frees the old one and keeps the new",
         [] {
             Numbered h(3);
             h.reset(5);
             // Only the old value has been freed so far; the 5 is freed when h goes out of scope.
             EXPECT_EQ(freed, std::vector<int>{3});
             EXPECT_EQ(h.get(), 5);
         },
         {3, 5}},
        {"reset to nothing",
         [] {
             Numbered h(3);
             h.reset();
             EXPECT_FALSE(h);
         },
         {3}},
    };
    for (const auto& c : cases) {
        freed.clear();
        c.run();
        EXPECT_EQ(freed, c.freed) << c.name;
    }
}

struct Thing {
    int value = 7;
};
// Counted over the whole test, so the final value of 1 shows that only one free happened across
// both handles in the block.
int things_freed = 0;
void free_thing(Thing*) { ++things_freed; }

TEST(UniqueHandle, HoldsPointersWithNullAsNothing) {
    Thing t;
    {
        // Copy-initialised from nullptr, so that conversion must be implicit; a null handle must
        // not be freed.
        UniqueHandle<Thing*, free_thing> none = nullptr;
        EXPECT_FALSE(none);
        UniqueHandle<Thing*, free_thing> p(&t);
        EXPECT_TRUE(p);
        EXPECT_EQ(p->value, 7);
        // Dereferencing gives back the very object the handle holds.
        EXPECT_EQ(&*p, &t);
    }
    EXPECT_EQ(things_freed, 1);
}

}  // namespace
}  // namespace tarvin
