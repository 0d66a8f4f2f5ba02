#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tarvin {

// What kind of failure an error is. The page chooses the person's words by kind; the text keeps
// the detail for the model and the log.
enum class ErrorKind {
    refused,      // asked and said no: the guard, the person, the display server, a portal
    unavailable,  // what the call needs is not there: no display, no service, no file
    lost,         // a connection that was there went away
    timed_out,    // no answer came in time
    invalid,      // the call itself was wrong: a missing, malformed or out-of-range argument
};

// The kind's name on the page's side of the bridge.
constexpr std::string_view kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::refused: return "refused";
        case ErrorKind::unavailable: return "unavailable";
        case ErrorKind::lost: return "lost";
        case ErrorKind::timed_out: return "timed_out";
        case ErrorKind::invalid: return "invalid";
    }
    return "unavailable";
}

// The error side of a command body: its kind, and one text shown to the page as it stands.
struct Error {
    ErrorKind kind;
    std::string text;
};

inline Error fail(ErrorKind kind, std::string text) { return Error{kind, std::move(text)}; }

// A value or an error, for command bodies and the platform calls they make.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    // The whole error, to pass on with its kind.
    const Error& failure() const { return std::get<1>(v_); }
    const std::string& error() const { return failure().text; }
    ErrorKind kind() const { return failure().kind; }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : ok_(false), error_(std::move(error)) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const Error& failure() const { return error_; }
    const std::string& error() const { return error_.text; }
    ErrorKind kind() const { return error_.kind; }

private:
    bool ok_ = true;
    Error error_{ErrorKind::unavailable, {}};
};

}  // namespace tarvin
