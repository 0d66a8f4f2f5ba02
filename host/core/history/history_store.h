#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tarvin {

// Times are milliseconds since the Unix epoch, as the pages count them.
struct Conversation {
    std::string id;
    std::string title;
    std::string model;
    bool pinned = false;
    std::int64_t created = 0;
    std::int64_t updated = 0;
};

// `role` is user, assistant or task; `state` is done, streaming, interrupted or error; `extra`
// is a JSON object text with what the page keeps beside the text (a task's steps, a failure).
struct Message {
    std::string id;
    std::string conversation;
    std::string role;
    std::string text;
    std::string state = "done";
    std::int64_t time = 0;
    std::string extra = "{}";
};

// A conversation with its messages, as an import brings it.
struct StoredConversation {
    Conversation conversation;
    std::vector<Message> messages;
};

// One page of the list, and where the next one starts (empty after the last page).
struct ConversationPage {
    std::vector<Conversation> conversations;
    std::string next;
};

// Which messages of a conversation to read: the last `limit` (all when 0) of those before the
// message `before` (up to the end when empty). With `from`, every one from that message on,
// whatever `limit` says: a search opening the conversation at a message far above its end.
struct MessageRange {
    std::string_view before;
    std::string_view from;
    std::size_t limit = 0;
};

// In the order they were appended; `earlier` says stored messages come before the first one.
struct MessagePage {
    std::vector<Message> messages;
    bool earlier = false;
};

// A search result: the conversation, a snippet with the match between mark_open and mark_close,
// and the message it is in (empty when the title matched).
struct SearchHit {
    std::string conversation;
    std::string title;
    std::string message;
    std::string snippet;
};

// The conversations kept on this computer. Deleting only marks a conversation, so that it can
// be restored; marked ones are gone for good at the next start. Every write is its own
// transaction. Implementations are safe to call from several threads.
class HistoryStore {
public:
    virtual ~HistoryStore() = default;

    // Pinned ones first, then newest first: at most `limit` (all when 0), from where the page
    // whose `next` is `after` ended (the top when empty). A conversation that moves up after its
    // page was read is not listed again further down.
    virtual Result<ConversationPage> list(std::string_view after, std::size_t limit) = 0;
    // Nothing when there is no such conversation or it is deleted.
    virtual Result<std::optional<Conversation>> find(std::string_view conversation) = 0;
    // Empty for a conversation that is not there.
    virtual Result<MessagePage> messages(std::string_view conversation, const MessageRange& range) = 0;
    // Makes the conversation when it is new, appends the message and marks the conversation updated.
    virtual Result<void> append(const Conversation& conversation, const Message& message) = 0;
    // Replaces a message's text, state and extra.
    virtual Result<void> update(const Message& message) = 0;
    // Removes a message (a reply asked again, a message edited and sent anew).
    virtual Result<void> remove(std::string_view message) = 0;
    virtual Result<void> rename(std::string_view conversation, std::string_view title) = 0;
    virtual Result<void> pin(std::string_view conversation, bool pinned) = 0;
    virtual Result<void> set_deleted(std::string_view conversation, bool deleted) = 0;
    // Conversations whose title matches, best first, then messages, newest first: `limit` in all.
    virtual Result<std::vector<SearchHit>> search(std::string_view query, std::size_t limit) = 0;
    // Adds the conversations whose id is not there yet, all or none, and sets the flag in the
    // same transaction. Answers how many were added.
    virtual Result<std::size_t> import(const std::vector<StoredConversation>& conversations, std::string_view flag) = 0;
    virtual Result<bool> has_flag(std::string_view flag) = 0;
    // What the person should be told about the store once (a damaged file moved aside), then nothing.
    virtual std::optional<std::string> take_notice() = 0;
};

}  // namespace tarvin
