/*
 * Turns stored conversations into Markdown text or a JSON array of page records, and picks a file
 * name for the export. An empty title falls back to a fixed name, and each role and unfinished or
 * failed state gets a fixed label.
 */
#include "host/core/history/history_export.h"

#include <nlohmann/json.hpp>

#include "base/unicode_text.h"
#include "host/core/history/page_history.h"

namespace tarvin {

namespace {

constexpr std::string_view untitled = "گفتگوی تازه";

std::string title_of(const Conversation& c) { return c.title.empty() ? std::string(untitled) : c.title; }

std::string speaker(const Message& m) {
    if (m.role == "user") return "شما";
    if (m.role == "task") return "کار با کامپیوتر";
    return "دستیار";
}

std::string state_note(const Message& m) {
    if (m.state == "interrupted" || m.state == "streaming") return "\n\n*(نیمه‌تمام)*";
    if (m.state == "error") {
        // Parsing does not throw here: a malformed extra gives a discarded value, so the note
        // shows an empty error.
        const auto extra = nlohmann::json::parse(m.extra, nullptr, false);
        const auto error = extra.is_object() ? extra.value("error", std::string()) : std::string();
        return "\n\n*(خطا: " + error + ")*";
    }
    return "";
}

}  // namespace

std::string export_markdown(const std::vector<StoredConversation>& conversations) {
    std::string out;
    for (const auto& [c, messages] : conversations) {
        // Every conversation after the first is set off by a horizontal rule.
        if (!out.empty()) out += "\n---\n\n";
        out += "# " + title_of(c) + "\n\n";
        for (const auto& m : messages) out += "## " + speaker(m) + "\n\n" + m.text + state_note(m) + "\n\n";
    }
    return out;
}

std::string export_json(const std::vector<StoredConversation>& conversations) {
    auto list = nlohmann::json::array();
    for (const auto& [c, messages] : conversations) {
        auto record = conversation_to_page(c);
        auto& pages = record["messages"] = nlohmann::json::array();
        for (const auto& m : messages) pages.push_back(message_to_page(m));
        list.push_back(std::move(record));
    }
    // Invalid UTF-8 in any text is replaced instead of throwing while dumping, with two-space
    // indentation.
    return list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string export_name(const std::vector<StoredConversation>& conversations, bool all, std::string_view extension) {
    // The first conversation's title names the file unless all were exported or the list is empty;
    // the stem is cut by utf8_prefix to 60.
    const std::string stem = all || conversations.empty() ? "گفتگوها" : title_of(conversations.front().conversation);
    return utf8_prefix(stem, 60) + "." + std::string(extension);
}

}  // namespace tarvin
