/*
 * Decides which clipboard targets are worth copying from another owner, and what to answer while
 * this app owns the clipboard. A typed offer carries one text under four text targets and adds the
 * secret hint and the app's marker; a restored offer gives back the copied forms as they were.
 * answer serves a typed offer's content only between open_paste and close_paste and counts each
 * form it serves.
 */
#include "control/input/clipboard_offer.h"

#include <algorithm>
#include <array>

namespace tarvin::control {

namespace {

// Targets that ask the owner to do something or describe the others rather than hold content.
constexpr std::array<std::string_view, 9> protocol_targets = {
    "TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY",
    "INCR", "ATOM_PAIR"};

// The names text is asked for by, with the type each answer carries.
// STRING is Latin-1 only, so it is not offered.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> text_targets = {{
    {"UTF8_STRING", "UTF8_STRING"},
    {"text/plain;charset=utf-8", "text/plain;charset=utf-8"},
    {"text/plain", "text/plain"},
    {"TEXT", "UTF8_STRING"},
}};

}  // namespace

std::vector<std::string> content_targets(const std::vector<std::string>& offered) {
    std::vector<std::string> out;
    for (const std::string& t : offered) {
        const bool protocol = std::find(protocol_targets.begin(), protocol_targets.end(), t) != protocol_targets.end();
        // Empty names, protocol targets, the app's own marker and repeats are skipped; the first
        // occurrence keeps its place.
        if (t.empty() || protocol || t == typed_marker || std::find(out.begin(), out.end(), t) != out.end()) continue;
        out.push_back(t);
    }
    return out;
}

ClipboardOffer ClipboardOffer::typed(std::string text) {
    std::vector<ClipboardForm> forms;
    // Each form holds the same text in 8-bit units; a request for TEXT is answered with type
    // UTF8_STRING.
    for (const auto& [target, type] : text_targets) forms.push_back({std::string(target), std::string(type), 8, text});
    return ClipboardOffer(true, std::move(forms));
}

ClipboardOffer ClipboardOffer::restored(ClipboardCopy copy) { return ClipboardOffer(false, std::move(copy.forms)); }

std::vector<std::string> ClipboardOffer::targets() const {
    std::vector<std::string> out;
    for (const ClipboardForm& f : forms_) out.push_back(f.target);
    if (typed_) {
        out.emplace_back(secret_hint);
        out.emplace_back(typed_marker);
    }
    return out;
}

std::optional<ClipboardForm> ClipboardOffer::answer(std::string_view target) {
    // For a typed offer the hint and marker are answered whether or not a paste is open; a
    // restored offer answers them only when its copy held such a form.
    if (typed_ && target == secret_hint) return ClipboardForm{std::string(target), std::string(target), 8, "secret"};
    if (typed_ && target == typed_marker) return ClipboardForm{std::string(target), std::string(target), 8, "1"};
    const auto it = std::find_if(forms_.begin(), forms_.end(), [&](const ClipboardForm& f) { return f.target == target; });
    // A restored offer serves its forms at any time; served_ counts only forms actually given out,
    // never the hint or marker.
    if (it == forms_.end() || (typed_ && !open_)) return std::nullopt;
    ++served_;
    return *it;
}

}  // namespace tarvin::control
