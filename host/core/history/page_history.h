#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "host/core/history/history_store.h"

namespace tarvin {

// The page's records of conversations and messages and the stored ones. A page message is
// {role, content} with `streaming`, `interrupted` and `error` for replies, or {kind: "task",
// goal, …} for a computer task; what the store does not know by name travels in `extra`.

// The record's text under `key` as valid UTF-8; empty when there is none or it is no text.
std::string json_text(const nlohmann::json& record, const char* key);

// The stored message for a page message, the `index`-th of its conversation (its id when it
// has none). Fails on a record of no known shape.
Result<Message> message_from_page(const nlohmann::json& page, const std::string& conversation, std::size_t index,
                                  std::int64_t now);
nlohmann::json message_to_page(const Message& message);

nlohmann::json conversation_to_page(const Conversation& conversation);

// The conversations of the local-storage list, repaired as the page reads them: entries of the
// wrong shape and repeated ids are dropped, messages of no known shape are left out. The list
// is newest first; times count down from `now` to keep that order.
std::vector<StoredConversation> conversations_from_page(const nlohmann::json& list, std::int64_t now);

}  // namespace tarvin
