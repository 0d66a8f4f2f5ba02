#pragma once
#include <filesystem>
#include <memory>
#include <mutex>

#include "host/core/history/history_store.h"
#include "host/core/history/sqlite_handle.h"

namespace tarvin {

// What a full disk answers to every write: the page shows it and goes on in memory.
inline constexpr std::string_view history_full_text =
    "جا روی دیسک نماند؛ گفتگوهای تازه فقط تا بستن برنامه می‌مانند.";
// Told once after a damaged history file was moved aside.
inline constexpr std::string_view history_moved_text =
    "فایل تاریخچه‌ی گفتگوها خراب بود یا باز نشد؛ کنار گذاشته شد و تاریخچه‌ی تازه‌ای شروع شد.";

struct HistoryOptions {
    // The most pages the file may grow to (0: no limit beyond the disk).
    int max_pages = 0;
};

// The history in one SQLite file, readable by the person only, in WAL mode, its schema version
// in `PRAGMA user_version`. One connection behind a lock.
class SqliteHistory final : public HistoryStore {
public:
    // Opens the file, making it and its folder when missing. A file that cannot be opened or is
    // damaged is renamed aside (kept) and a fresh one started; take_notice then says so.
    static Result<std::unique_ptr<SqliteHistory>> open(const std::filesystem::path& file, HistoryOptions options = {});

    Result<ConversationPage> list(std::string_view after, std::size_t limit) override;
    Result<std::optional<Conversation>> find(std::string_view conversation) override;
    Result<MessagePage> messages(std::string_view conversation, const MessageRange& range) override;
    Result<void> append(const Conversation& conversation, const Message& message) override;
    Result<void> update(const Message& message) override;
    Result<void> remove(std::string_view message) override;
    Result<void> rename(std::string_view conversation, std::string_view title) override;
    Result<void> pin(std::string_view conversation, bool pinned) override;
    Result<void> set_deleted(std::string_view conversation, bool deleted) override;
    Result<std::vector<SearchHit>> search(std::string_view query, std::size_t limit) override;
    Result<std::size_t> import(const std::vector<StoredConversation>& conversations, std::string_view flag) override;
    Result<bool> has_flag(std::string_view flag) override;
    std::optional<std::string> take_notice() override;

private:
    explicit SqliteHistory(sqlite::Db db) : db_(std::move(db)) {}

    Result<void> add_conversation(const Conversation& conversation);
    Result<void> put_message(const Message& message, bool create);
    Result<void> index_words(std::string_view index, std::int64_t num, std::string_view text);
    Result<void> set_conversation(std::string_view sql, std::string_view conversation, std::int64_t value);
    Error failure();

    std::mutex mutex_;
    sqlite::Db db_;
    std::optional<std::string> notice_;
};

}  // namespace tarvin
