#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace tarvin::x11test {

// The person's clipboard: another X client that owns CLIPBOARD with some forms and answers
// for them from a thread of its own, as an application that copied would.
class ClipboardOwner {
public:
    struct Form {
        std::string target;
        std::string data;  // of type `target`, 8-bit units
    };
    struct Options {
        std::chrono::milliseconds delay{0};  // before each answer (a slow or hung owner)
        std::size_t piece = 0;               // above this many bytes a form goes in pieces (INCR)
    };
    // Nothing when it did not get the clipboard.
    static std::unique_ptr<ClipboardOwner> start(std::vector<Form> forms, Options options);
    ~ClipboardOwner();

    bool owns() const { return owns_.load(); }

private:
    ClipboardOwner(_XDisplay* dpy, std::vector<Form> forms, Options options);
    void run(std::stop_token stop);

    _XDisplay* dpy_;
    unsigned long window_ = 0;
    std::vector<Form> forms_;
    Options options_;
    std::atomic<bool> owns_{true};
    std::jthread thread_;
};

// Asks the clipboard for one form as a fresh client; nothing when refused or unanswered in 2 s.
std::optional<std::string> read_clipboard(const std::string& target);
// The forms the clipboard offers now (its TARGETS).
std::vector<std::string> clipboard_targets();
// Whether any client owns the clipboard.
bool clipboard_owned();

}  // namespace tarvin::x11test
