#pragma once
// Owners for native handles: one reference to a counted object, and a handle owned alone.
#include <unistd.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace tarvin {

// Owns one reference to an object counted by `Ref` and `Unref`. Whether a raw pointer brings a
// reference with it is said where it is taken in: `adopt` takes over one the caller owns (a
// "transfer full" return), `ref` adds one of its own (a borrowed pointer).
template <class T, auto Ref, auto Unref>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    [[nodiscard]] static RefPtr adopt(T* p) { return RefPtr(p); }
    [[nodiscard]] static RefPtr ref(T* p) {
        if (p) Ref(p);
        return RefPtr(p);
    }

    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) replace(std::exchange(o.p_, nullptr));
        return *this;
    }
    RefPtr(const RefPtr&) = delete;
    RefPtr& operator=(const RefPtr&) = delete;
    ~RefPtr() { replace(nullptr); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Drops the reference held.
    void reset() { replace(nullptr); }

private:
    explicit RefPtr(T* p) : p_(p) {}
    void replace(T* p) {
        if (T* old = std::exchange(p_, p)) Unref(old);
    }
    T* p_ = nullptr;
};

// Owns a handle that `Free` releases, a pointer or a number; `Empty` is the value that holds
// nothing. Constructing from a handle takes it over.
template <class T, auto Free, T Empty = T{}>
class UniqueHandle {
public:
    UniqueHandle() = default;
    UniqueHandle(std::nullptr_t)
        requires std::is_pointer_v<T>
    {}
    explicit UniqueHandle(T h) : h_(h) {}

    UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    T get() const { return h_; }
    T operator->() const
        requires std::is_pointer_v<T>
    {
        return h_;
    }
    auto& operator*() const
        requires std::is_pointer_v<T>
    {
        return *h_;
    }
    explicit operator bool() const { return h_ != Empty; }
    // Hands the handle to the caller, who frees it from now on.
    [[nodiscard]] T release() { return std::exchange(h_, Empty); }
    // Frees the handle held and takes `h` over instead.
    void reset(T h = Empty) {
        if (T old = std::exchange(h_, h); old != Empty) Free(old);
    }

private:
    T h_ = Empty;
};

// A file descriptor, closed when it goes.
using Fd = UniqueHandle<int, ::close, -1>;

}  // namespace tarvin
