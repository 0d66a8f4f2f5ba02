#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvin::control {

// One form of what a clipboard holds: the name it is asked for by, the type and the unit size
// (8, 16 or 32 bits) its owner gave it, and its bytes.
struct ClipboardForm {
    std::string target;
    std::string type;
    int format = 8;
    std::string data;
    friend bool operator==(const ClipboardForm&, const ClipboardForm&) = default;
};

// Everything a clipboard held at one moment; no forms when it was empty.
struct ClipboardCopy {
    std::vector<ClipboardForm> forms;
};

// The most a copy of the person's clipboard may hold, all forms together.
inline constexpr std::size_t clipboard_copy_limit = 16u << 20;

// The target that marks a clipboard holding text this app typed, and the hint that clipboard
// managers honour by keeping no history of the content.
inline constexpr std::string_view typed_marker = "application/x-tarvin-typed-text";
inline constexpr std::string_view secret_hint = "x-kde-passwordManagerHint";

// Which of the targets a clipboard offers hold its content, in their order: the protocol's
// own (TARGETS, MULTIPLE, TIMESTAMP, ...), repeats and this app's marker are left out.
std::vector<std::string> content_targets(const std::vector<std::string>& offered);

// What the app answers for the clipboard while it owns it: a text it types (served only while
// a paste is open, marked secret and as this app's), or the person's copy given back.
class ClipboardOffer {
public:
    static ClipboardOffer typed(std::string text);
    static ClipboardOffer restored(ClipboardCopy copy);

    // Every target it answers, TARGETS aside.
    std::vector<std::string> targets() const;

    // The answer to a request for `target`; nothing refuses it. The typed text goes only
    // while a paste is open; asking for the hint or the marker is always answered.
    std::optional<ClipboardForm> answer(std::string_view target);

    void open_paste() { open_ = true; }
    void close_paste() { open_ = false; }
    bool is_typed() const { return typed_; }
    // The typed text; nothing for a restored copy.
    const std::string* typed_text() const { return typed_ && !forms_.empty() ? &forms_.front().data : nullptr; }
    // How many times the text itself was given out.
    std::uint64_t served() const { return served_; }

private:
    ClipboardOffer(bool typed, std::vector<ClipboardForm> forms) : typed_(typed), forms_(std::move(forms)) {}

    bool typed_;
    std::vector<ClipboardForm> forms_;
    bool open_ = false;
    std::uint64_t served_ = 0;
};

}  // namespace tarvin::control
