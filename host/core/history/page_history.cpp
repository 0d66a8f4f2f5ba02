/*
 * Translates between the page's JSON records and the store's Conversation and Message values.
 * message_from_page and message_to_page work as a pair: the fields the store keeps in columns are
 * taken out of the record, and every other key travels in Message::extra as JSON text, so a record
 * read in and written back keeps its other keys. conversations_from_page runs message_from_page
 * over each message of each list entry and skips the messages that fail instead of failing the
 * whole list. All text is read through json_text, so the stored strings are valid UTF-8.
 */
#include "host/core/history/page_history.h"

#include <set>

#include "base/unicode_text.h"

namespace tarvin {

using Json = nlohmann::json;

std::string json_text(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? to_valid_utf8(it->get_ref<const std::string&>()) : "";
}

namespace {

// True only for a JSON boolean true; a string "true" or the number 1 counts as false.
bool flag(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// Only an integer is taken, so a fractional or text time falls back like a missing one.
std::int64_t time_or(const Json& record, std::int64_t fallback) {
    const auto it = record.find("time");
    return it != record.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

}  // namespace

Result<Message> message_from_page(const Json& page, const std::string& conversation, std::size_t index,
                                  std::int64_t now) {
    if (!page.is_object()) return fail(ErrorKind::invalid, "پیام شکل درستی ندارد");
    Message m;
    m.id = json_text(page, "id");
    // A fallback id from the conversation and position, e.g. "c1:3" for the fourth kept message of
    // "c1".
    if (m.id.empty()) m.id = conversation + ":" + std::to_string(index);
    m.conversation = conversation;
    m.time = time_or(page, now);
    Json extra = page;
    // "kind", "goal", "error" and any unknown keys stay in extra, so message_to_page gives them
    // back to the page.
    for (const char* known : {"id", "role", "content", "streaming", "interrupted", "time"}) extra.erase(known);
    if (json_text(page, "kind") == "task") {
        m.role = "task";
        m.text = json_text(page, "goal");
    } else {
        m.role = json_text(page, "role");
        if (m.role != "user" && m.role != "assistant") return fail(ErrorKind::invalid, "پیام شکل درستی ندارد");
        const auto content = page.find("content");
        // A user message needs string content; an assistant one may lack it, and its empty text
        // then makes it interrupted below.
        if (m.role == "user" && (content == page.end() || !content->is_string()))
            return fail(ErrorKind::invalid, "پیام شکل درستی ندارد");
        m.text = json_text(page, "content");
        // The order decides the state: streaming wins over an error, and an error wins over
        // interruption.
        if (flag(page, "streaming")) m.state = "streaming";
        else if (!json_text(page, "error").empty()) m.state = "error";
        else if (m.role == "assistant" && (flag(page, "interrupted") || m.text.empty())) m.state = "interrupted";
    }
    // The replace handler writes U+FFFD for invalid UTF-8 in the kept keys instead of letting dump
    // throw.
    m.extra = extra.dump(-1, ' ', false, Json::error_handler_t::replace);
    return m;
}

Json message_to_page(const Message& m) {
    // Parsing with exceptions off gives a discarded value on bad text; anything that is not an
    // object starts over as an empty object.
    Json page = Json::parse(m.extra, nullptr, false);
    if (!page.is_object()) page = Json::object();
    page["id"] = m.id;
    page["time"] = m.time;
    if (m.role != "task") {
        page["role"] = m.role;
        page["content"] = m.text;
    }
    // Both states become `interrupted: true`; no `streaming` key is written back.
    if (m.state == "interrupted" || m.state == "streaming") page["interrupted"] = true;
    return page;
}

Json conversation_to_page(const Conversation& c) {
    return {{"id", c.id}, {"title", c.title}, {"model", c.model}, {"pinned", c.pinned}, {"created", c.created},
            {"updated", c.updated}};
}

std::vector<StoredConversation> conversations_from_page(const Json& list, std::int64_t now) {
    std::vector<StoredConversation> out;
    if (!list.is_array()) return out;
    std::set<std::string> seen;
    for (const Json& entry : list) {
        if (!entry.is_object()) continue;
        const std::string id = json_text(entry, "id");
        const auto messages = entry.find("messages");
        if (id.empty() || messages == entry.end() || !messages->is_array() || !seen.insert(id).second) continue;
        // With now = 1000 the first kept entry gets 1000 and the second 999; skipped entries are
        // not counted, so they leave no gap.
        const std::int64_t time = now - std::int64_t(out.size());
        StoredConversation stored{{id, json_text(entry, "title"), json_text(entry, "model"), flag(entry, "pinned"), time, time}, {}};
        for (const Json& page : *messages) {
            // The index is the number of messages kept so far, so a dropped message leaves no hole
            // in the fallback ids.
            auto m = message_from_page(page, id, stored.messages.size(), time);
            if (m) stored.messages.push_back(std::move(m.value()));
        }
        out.push_back(std::move(stored));
    }
    return out;
}

}  // namespace tarvin
