/*
 * Keeps the conversation history in one SQLite file behind the HistoryStore interface. open makes
 * the directory and file owner-only, opens the file in WAL mode, runs the migrations that
 * user_version says are missing and applies at_start; if that fails, it moves the file aside,
 * starts a new one and leaves a notice for take_notice. Each store method holds mutex_ over the
 * single connection, and writes of several statements run in a Transaction. The FTS5 tables
 * title_words and message_words use conversations.num and messages.num as rowids and are kept in
 * step by add_conversation, put_message and index_words. The num order stands for the order rows
 * were written, which messages and search rely on.
 */
#include "host/core/history/sqlite_history.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>

#include "host/core/history/search_text.h"

namespace tarvin {

namespace fs = std::filesystem;
using sqlite::Statement;

namespace {

// Each entry takes the schema one version further; an entry, once shipped, never changes.
constexpr std::string_view migrations[] = {
    R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE conversations(
  num INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, title TEXT NOT NULL, model TEXT NOT NULL,
  pinned INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL, updated INTEGER NOT NULL,
  deleted INTEGER NOT NULL DEFAULT 0);
CREATE INDEX conversations_order ON conversations(pinned DESC, updated DESC);
CREATE TABLE messages(
  num INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE,
  conv INTEGER NOT NULL REFERENCES conversations(num) ON DELETE CASCADE,
  role TEXT NOT NULL, text TEXT NOT NULL, state TEXT NOT NULL, time INTEGER NOT NULL, extra TEXT NOT NULL);
CREATE INDEX messages_of ON messages(conv, num);
CREATE INDEX messages_streaming ON messages(state) WHERE state = 'streaming';
CREATE VIRTUAL TABLE message_words USING fts5(words, tokenize = 'unicode61');
CREATE VIRTUAL TABLE title_words USING fts5(words, tokenize = 'unicode61');
)sql",
};

// Whatever ended the last run: marked conversations are gone for good, and a reply that was
// streaming then was cut off.
constexpr std::string_view at_start = R"sql(
DELETE FROM message_words WHERE rowid IN
  (SELECT m.num FROM messages m JOIN conversations c ON c.num = m.conv WHERE c.deleted = 1);
DELETE FROM title_words WHERE rowid IN (SELECT num FROM conversations WHERE deleted = 1);
DELETE FROM conversations WHERE deleted = 1;
UPDATE messages SET state = 'interrupted' WHERE state = 'streaming';
)sql";

// sqlite3_exec runs each statement of the text in turn, which the migrations and at_start need;
// the copy gives it a NUL-terminated string.
Result<void> exec(sqlite3* db, std::string_view sql) {
    const std::string text(sql);
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(ErrorKind::unavailable, sqlite3_errmsg(db));
    return {};
}

// Commits when told to, else rolls back as it goes out of scope.
class Transaction {
public:
    // BEGIN IMMEDIATE takes the write lock at once, so a busy file fails here, within the busy
    // timeout, before anything is written.
    explicit Transaction(sqlite3* db) : db_(db) { begun_ = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK; }
    ~Transaction() {
        // Runs on every early return before a commit and undoes the partial writes.
        if (begun_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool begun() const { return begun_; }
    bool commit() {
        // When COMMIT fails, begun_ stays true and the destructor rolls back.
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        begun_ = false;
        return true;
    }

private:
    sqlite3* db_;
    bool begun_;
};

Result<sqlite::Db> open_file(const fs::path& file, const HistoryOptions& options) {
    std::error_code ec;
    // The file is created ahead of SQLite so that it can be made owner-only before anything is
    // written to it.
    if (!fs::exists(file, ec)) std::ofstream(file, std::ios::binary | std::ios::app);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    sqlite3* raw = nullptr;
    // NOMUTEX leaves the connection without a lock of its own; SqliteHistory's mutex_ serialises
    // its use.
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite::Db db(raw);
    if (rc != SQLITE_OK)
        return fail(ErrorKind::unavailable, raw ? sqlite3_errmsg(raw) : "cannot open the history file");
    // Waits up to 2000 ms for a lock held by another connection before a call reports busy.
    sqlite3_busy_timeout(db.get(), 2000);
    if (auto mode = Statement::prepare(db.get(), "PRAGMA journal_mode = WAL");
        !mode || mode->step() != SQLITE_ROW || mode->text(0) != "wal")
        return fail(ErrorKind::unavailable, sqlite3_errmsg(db.get()));
    // foreign_keys is set per connection; without it, deleting a conversation would not cascade to
    // its messages.
    for (std::string_view pragma : {"PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = ON"})
        if (auto r = exec(db.get(), pragma); !r) return r.failure();
    // Caps the file's size; a write beyond it fails with SQLITE_FULL, which failure() turns into
    // history_full_text.
    if (options.max_pages > 0)
        if (auto r = exec(db.get(), "PRAGMA max_page_count = " + std::to_string(options.max_pages)); !r)
            return r.failure();
    std::int64_t have = 0;
    if (auto version = Statement::prepare(db.get(), "PRAGMA user_version"); version && version->step() == SQLITE_ROW)
        have = version->integer(0);
    else
        return fail(ErrorKind::unavailable, sqlite3_errmsg(db.get()));
    const auto known = std::int64_t(std::size(migrations));
    // A file from a later schema is refused rather than read; open then moves it aside.
    if (have > known) return fail(ErrorKind::unavailable, "the history file is of a newer version");
    // With have = 0 and one migration, migrations[0] runs and user_version becomes 1; each step
    // commits alone, so an interrupted run leaves a whole version.
    for (auto v = have; v < known; ++v) {
        Transaction t(db.get());
        if (!t.begun()) return fail(ErrorKind::unavailable, sqlite3_errmsg(db.get()));
        if (auto r = exec(db.get(), migrations[v]); !r) return r.failure();
        if (auto r = exec(db.get(), "PRAGMA user_version = " + std::to_string(v + 1)); !r) return r.failure();
        if (!t.commit()) return fail(ErrorKind::unavailable, sqlite3_errmsg(db.get()));
    }
    // The schema must be readable too: a damaged page may sit behind a readable header.
    if (auto check = Statement::prepare(db.get(), "SELECT count(*) FROM conversations"); !check || check->step() != SQLITE_ROW)
        return fail(ErrorKind::unavailable, sqlite3_errmsg(db.get()));
    // at_start deletes the index rows before the conversations, since the FTS tables have no
    // foreign key and would keep words for the rows the cascade removes.
    if (auto r = exec(db.get(), at_start); !r) return r.failure();
    return db;
}

// The file and its journals get a name of their own beside it: nothing is ever deleted.
void move_aside(const fs::path& file) {
    const auto stamp = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    std::error_code ec;
    fs::path aside;
    for (int n = 0;; ++n) {
        aside = file.string() + ".damaged-" + stamp + (n ? "-" + std::to_string(n) : "");
        if (!fs::exists(aside, ec)) break;
    }
    // Errors are ignored; if the rename fails, the second open_file meets the same file and open
    // returns that failure.
    fs::rename(file, aside, ec);
    for (const char* journal : {"-wal", "-shm"}) {
        const fs::path from = file.string() + journal;
        // The WAL and shared-memory files go with the main file, so the new file does not take up
        // the old journal.
        if (fs::exists(from, ec)) fs::rename(from, aside.string() + journal, ec);
    }
}

Conversation read_conversation(const Statement& s) {
    // The column order must match the SELECTs that use this: id, title, model, pinned, created,
    // updated.
    return {s.text(0), s.text(1), s.text(2), s.integer(3) != 0, s.integer(4), s.integer(5)};
}

// A place in the list as the page carries it: "pinned.updated.num".
std::string place_text(bool pinned, std::int64_t updated, std::int64_t num) {
    // A pinned conversation updated at 1700 with num 42 gives "1.1700.42".
    return std::to_string(int(pinned)) + '.' + std::to_string(updated) + '.' + std::to_string(num);
}

// Fails on a missing dot, a field that is no number, or anything after the third field, e.g. "1.5"
// or "1.5.7x".
bool read_place(std::string_view text, std::int64_t& pinned, std::int64_t& updated, std::int64_t& num) {
    const char* p = text.data();
    const char* end = p + text.size();
    for (std::int64_t* field : {&pinned, &updated, &num}) {
        if (field != &pinned) {
            if (p == end || *p != '.') return false;
            ++p;
        }
        const auto [next, ec] = std::from_chars(p, end, *field);
        if (ec != std::errc()) return false;
        p = next;
    }
    return p == end;
}

}  // namespace

Result<std::unique_ptr<SqliteHistory>> SqliteHistory::open(const fs::path& file, HistoryOptions options) {
    std::error_code ec;
    // Errors are ignored here; a real failure shows up when open_file cannot open the file.
    fs::create_directories(file.parent_path(), ec);
    // The directory is made owner-only, replacing any permissions it had.
    fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
    auto db = open_file(file, options);
    std::optional<std::string> notice;
    if (!db) {
        move_aside(file);
        // Only one retry; a second failure is returned as it is.
        db = open_file(file, options);
        if (!db) return db.failure();
        notice = std::string(history_moved_text);
    }
    std::unique_ptr<SqliteHistory> history(new SqliteHistory(std::move(db.value())));
    history->notice_ = std::move(notice);
    return history;
}

Error SqliteHistory::failure() {
    // Extended result codes keep the primary code in the low byte, so every form of SQLITE_FULL is
    // recognised.
    const int code = sqlite3_errcode(db_.get()) & 0xff;
    if (code == SQLITE_FULL) return fail(ErrorKind::unavailable, std::string(history_full_text));
    return fail(ErrorKind::unavailable, std::string("تاریخچه‌ی گفتگوها: ") + sqlite3_errmsg(db_.get()));
}

std::optional<std::string> SqliteHistory::take_notice() {
    std::lock_guard lock(mutex_);
    // The first call after open returns the notice and clears it; later calls get nothing.
    return std::exchange(notice_, std::nullopt);
}

// A page ends at its last row's place in the list's order: pinned, updated, num.
Result<ConversationPage> SqliteHistory::list(std::string_view after, std::size_t limit) {
    std::int64_t pinned = 0, updated = 0, num = 0;
    // The place is parsed before the lock is taken; a malformed one fails as invalid.
    if (!after.empty() && !read_place(after, pinned, updated, num)) return fail(ErrorKind::invalid, "جای فهرست گفتگوها شناخته نیست");
    std::lock_guard lock(mutex_);
    // With ?1 = 0 every row is listed; otherwise only rows strictly after the place in the order
    // pinned DESC, updated DESC, num. A conversation updated after its page was read now sorts
    // before that place, so it is not met again.
    auto s = Statement::prepare(db_.get(),
                                "SELECT id, title, model, pinned, created, updated, num FROM conversations "
                                "WHERE deleted = 0 AND (?1 = 0 OR pinned < ?2 OR (pinned = ?2 AND "
                                "(updated < ?3 OR (updated = ?3 AND num > ?4)))) "
                                "ORDER BY pinned DESC, updated DESC, num LIMIT ?5");
    if (!s) return failure();
    s->bind(1, !after.empty()).bind(2, pinned).bind(3, updated).bind(4, num);
    // One row more than the limit is read only to learn whether a next page exists; -1 means no
    // limit to SQLite.
    s->bind(5, limit ? std::int64_t(limit) + 1 : std::int64_t(-1));
    ConversationPage out;
    int rc;
    while ((rc = s->step()) == SQLITE_ROW) {
        if (limit && out.conversations.size() == limit) {
            const auto& last = out.conversations.back();
            // num still holds the last kept row's num. With limit 2 and three rows, the third row
            // stops the loop and next is the place of the second.
            out.next = place_text(last.pinned, last.updated, num);
            break;
        }
        out.conversations.push_back(read_conversation(*s));
        num = s->integer(6);
    }
    // After the break rc is SQLITE_ROW, which is not an error.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return failure();
    return out;
}

Result<std::optional<Conversation>> SqliteHistory::find(std::string_view conversation) {
    std::lock_guard lock(mutex_);
    auto s = Statement::prepare(db_.get(),
                                "SELECT id, title, model, pinned, created, updated FROM conversations "
                                "WHERE id = ? AND deleted = 0");
    if (!s) return failure();
    s->bind(1, conversation);
    const int rc = s->step();
    if (rc == SQLITE_DONE) return std::optional<Conversation>();
    if (rc != SQLITE_ROW) return failure();
    return std::optional(read_conversation(*s));
}

// Read newest first so that LIMIT keeps the last ones, then turned to their order.
Result<MessagePage> SqliteHistory::messages(std::string_view conversation, const MessageRange& range) {
    std::lock_guard lock(mutex_);
    // b and f find the `before` and `from` messages only within this conversation; an empty id or
    // one from elsewhere finds none, and coalesce then leaves that bound open. When f finds a
    // message, the LIMIT is -1, so every message from it on is read.
    auto s = Statement::prepare(db_.get(),
                                "WITH c(num) AS (SELECT num FROM conversations WHERE id = ?1), "
                                "b(num) AS (SELECT m.num FROM messages m, c WHERE m.id = ?2 AND m.conv = c.num), "
                                "f(num) AS (SELECT m.num FROM messages m, c WHERE m.id = ?3 AND m.conv = c.num) "
                                "SELECT m.id, m.role, m.text, m.state, m.time, m.extra, m.num FROM messages m, c "
                                "WHERE m.conv = c.num AND m.num < coalesce((SELECT num FROM b), 9223372036854775807) "
                                "AND m.num >= coalesce((SELECT num FROM f), 0) "
                                "ORDER BY m.num DESC LIMIT iif(EXISTS(SELECT 1 FROM f) OR ?4 = 0, -1, ?4)");
    if (!s) return failure();
    s->bind(1, conversation).bind(2, range.before).bind(3, range.from).bind(4, std::int64_t(range.limit));
    MessagePage out;
    const std::string id(conversation);
    std::int64_t first = 0;
    int rc;
    while ((rc = s->step()) == SQLITE_ROW) {
        out.messages.push_back({s->text(0), id, s->text(1), s->text(2), s->text(3), s->integer(4), s->text(5)});
        // Rows come newest first, so `first` ends as the num of the oldest message read.
        first = s->integer(6);
    }
    if (rc != SQLITE_DONE) return failure();
    std::reverse(out.messages.begin(), out.messages.end());
    if (out.messages.empty()) return out;
    // Asks whether any message of the same conversation lies below the oldest one returned.
    auto earlier = Statement::prepare(db_.get(),
                                      "SELECT 1 FROM messages WHERE conv = (SELECT conv FROM messages WHERE num = ?1) "
                                      "AND num < ?1 LIMIT 1");
    if (!earlier) return failure();
    earlier->bind(1, first);
    rc = earlier->step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failure();
    out.earlier = rc == SQLITE_ROW;
    return out;
}

// Inside a transaction: a conversation already there is left as it is.
Result<void> SqliteHistory::add_conversation(const Conversation& c) {
    auto s = Statement::prepare(db_.get(),
                                "INSERT INTO conversations(id, title, model, pinned, created, updated) "
                                "VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO NOTHING RETURNING num");
    if (!s) return failure();
    s->bind(1, c.id).bind(2, c.title).bind(3, c.model).bind(4, c.pinned).bind(5, c.created).bind(6, c.updated);
    const int rc = s->step();
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) return failure();
    const auto num = s->integer(0);
    // Stepping to SQLITE_DONE finishes the statement before the index is written.
    if (s->step() != SQLITE_DONE) return failure();
    return index_words("title_words", num, c.title);
}

// Inside a transaction: the row's words replace what the index held for it. `index` is one of
// the two index tables, never text from outside.
Result<void> SqliteHistory::index_words(std::string_view index, std::int64_t num, std::string_view text) {
    const std::string table(index);
    // The table name is spliced into the SQL; callers pass only the two fixed index names.
    const std::string drop_sql = "DELETE FROM " + table + " WHERE rowid = ?";
    const std::string add_sql = "INSERT INTO " + table + "(rowid, words) VALUES(?, ?)";
    auto drop = Statement::prepare(db_.get(), drop_sql);
    auto add = Statement::prepare(db_.get(), add_sql);
    if (!drop || !add) return failure();
    drop->bind(1, num);
    // The folded text is what gets indexed; the unicode61 tokenizer splits it, and fts_query folds
    // the query the same way.
    add->bind(1, num).bind(2, fold_search_text(text));
    // The old entry is deleted before the new one is added, so each row has one entry; deleting an
    // absent rowid is no error.
    if (drop->step() != SQLITE_DONE || add->step() != SQLITE_DONE) return failure();
    return {};
}

// Inside a transaction: writes the message (new, or replacing the one of that id) and its words.
Result<void> SqliteHistory::put_message(const Message& m, bool create) {
    // The insert takes the conversation's num by id, so an unknown conversation inserts nothing.
    // On an id already stored only text, state and extra change; role, time and conversation stay.
    auto s = create ? Statement::prepare(db_.get(),
                                         "INSERT INTO messages(id, conv, role, text, state, time, extra) "
                                         "SELECT ?1, num, ?2, ?3, ?4, ?5, ?6 FROM conversations WHERE id = ?7 "
                                         "ON CONFLICT(id) DO UPDATE SET text = ?3, state = ?4, extra = ?6 "
                                         "RETURNING num")
                    : Statement::prepare(db_.get(),
                                         "UPDATE messages SET text = ?3, state = ?4, extra = ?6 WHERE id = ?1 "
                                         "RETURNING num");
    if (!s) return failure();
    s->bind(1, m.id).bind(2, m.role).bind(3, m.text).bind(4, m.state).bind(5, m.time).bind(6, m.extra).bind(7, m.conversation);
    const int rc = s->step();
    // No row was written: no conversation of that id when creating, or no message of that id when
    // updating.
    if (rc == SQLITE_DONE) return fail(ErrorKind::invalid, "گفتگو یا پیام پیدا نشد");
    if (rc != SQLITE_ROW) return failure();
    const auto num = s->integer(0);
    if (s->step() != SQLITE_DONE) return failure();
    return index_words("message_words", num, m.text);
}

Result<void> SqliteHistory::append(const Conversation& conversation, const Message& message) {
    std::lock_guard lock(mutex_);
    Transaction t(db_.get());
    if (!t.begun()) return failure();
    // A conversation already stored keeps its title, model and times; only the touch below moves
    // `updated`.
    if (auto r = add_conversation(conversation); !r) return r;
    if (auto r = put_message(message, true); !r) return r;
    // max keeps `updated` from going back when a message carries an older time than the
    // conversation.
    auto touch = Statement::prepare(db_.get(), "UPDATE conversations SET updated = max(updated, ?) WHERE id = ?");
    if (!touch) return failure();
    touch->bind(1, message.time).bind(2, conversation.id);
    if (touch->step() != SQLITE_DONE || !t.commit()) return failure();
    return {};
}

Result<void> SqliteHistory::update(const Message& message) {
    std::lock_guard lock(mutex_);
    Transaction t(db_.get());
    if (!t.begun()) return failure();
    if (auto r = put_message(message, false); !r) return r;
    if (!t.commit()) return failure();
    return {};
}

Result<void> SqliteHistory::remove(std::string_view message) {
    std::lock_guard lock(mutex_);
    Transaction t(db_.get());
    if (!t.begun()) return failure();
    // The message row goes, and its index entry is deleted next, since message_words has no link
    // to messages.
    auto s = Statement::prepare(db_.get(), "DELETE FROM messages WHERE id = ? RETURNING num");
    if (!s) return failure();
    s->bind(1, message);
    const int rc = s->step();
    // An unknown id is no error; the transaction rolls back with nothing done.
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) return failure();
    const auto num = s->integer(0);
    if (s->step() != SQLITE_DONE) return failure();
    auto drop = Statement::prepare(db_.get(), "DELETE FROM message_words WHERE rowid = ?");
    if (!drop) return failure();
    drop->bind(1, num);
    if (drop->step() != SQLITE_DONE || !t.commit()) return failure();
    return {};
}

Result<void> SqliteHistory::rename(std::string_view conversation, std::string_view title) {
    std::lock_guard lock(mutex_);
    Transaction t(db_.get());
    if (!t.begun()) return failure();
    auto s = Statement::prepare(db_.get(), "UPDATE conversations SET title = ? WHERE id = ? RETURNING num");
    if (!s) return failure();
    s->bind(1, title).bind(2, conversation);
    const int rc = s->step();
    if (rc == SQLITE_DONE) return fail(ErrorKind::invalid, "گفتگو پیدا نشد");
    if (rc != SQLITE_ROW) return failure();
    const auto num = s->integer(0);
    if (s->step() != SQLITE_DONE) return failure();
    if (auto r = index_words("title_words", num, title); !r) return r;
    if (!t.commit()) return failure();
    return {};
}

Result<void> SqliteHistory::set_conversation(std::string_view sql, std::string_view conversation, std::int64_t value) {
    std::lock_guard lock(mutex_);
    auto s = Statement::prepare(db_.get(), sql);
    if (!s) return failure();
    s->bind(1, value).bind(2, conversation);
    if (s->step() != SQLITE_DONE) return failure();
    // sqlite3_changes counts the rows the UPDATE matched, including rows set to the value they
    // had, so zero means no conversation of that id.
    if (sqlite3_changes(db_.get()) == 0) return fail(ErrorKind::invalid, "گفتگو پیدا نشد");
    return {};
}

Result<void> SqliteHistory::pin(std::string_view conversation, bool pinned) {
    return set_conversation("UPDATE conversations SET pinned = ? WHERE id = ?", conversation, pinned);
}

Result<void> SqliteHistory::set_deleted(std::string_view conversation, bool deleted) {
    // A deleted conversation keeps its messages and index entries until at_start removes it at the
    // next open; setting false before then restores it.
    return set_conversation("UPDATE conversations SET deleted = ? WHERE id = ?", conversation, deleted);
}

// Titles best first; messages newest first, which FTS5 walks in its own order and stops at the
// limit: ranking every message of a common word costs time in proportion to the history.
Result<std::vector<SearchHit>> SqliteHistory::search(std::string_view query, std::size_t limit) {
    const std::string match = fts_query(query);
    std::vector<SearchHit> out;
    // A query with no words answers no hits without touching the database.
    if (match.empty()) return out;
    std::lock_guard lock(mutex_);
    auto titles = Statement::prepare(db_.get(),
                                     "SELECT c.id, c.title FROM title_words w JOIN conversations c ON c.num = w.rowid "
                                     "WHERE title_words MATCH ? AND c.deleted = 0 ORDER BY rank LIMIT ?");
    if (!titles) return failure();
    titles->bind(1, match).bind(2, std::int64_t(limit));
    int rc;
    while ((rc = titles->step()) == SQLITE_ROW)
        out.push_back({titles->text(0), titles->text(1), "", search_snippet(titles->text(1), query)});
    if (rc != SQLITE_DONE) return failure();
    auto texts = Statement::prepare(db_.get(),
                                    "SELECT c.id, c.title, m.id, m.text FROM message_words w "
                                    "JOIN messages m ON m.num = w.rowid JOIN conversations c ON c.num = m.conv "
                                    "WHERE message_words MATCH ? AND c.deleted = 0 ORDER BY w.rowid DESC LIMIT ?");
    if (!texts) return failure();
    texts->bind(1, match).bind(2, std::int64_t(limit));
    // Messages fill only what the titles left: with limit 10 and 3 title hits, at most 7 message
    // hits are added.
    while (out.size() < limit && (rc = texts->step()) == SQLITE_ROW)
        out.push_back({texts->text(0), texts->text(1), texts->text(2), search_snippet(texts->text(3), query)});
    // Leaving the loop at the limit leaves rc at SQLITE_ROW, which is not an error.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return failure();
    return out;
}

Result<std::size_t> SqliteHistory::import(const std::vector<StoredConversation>& conversations, std::string_view flag) {
    std::lock_guard lock(mutex_);
    Transaction t(db_.get());
    if (!t.begun()) return failure();
    std::size_t added = 0;
    // The list is newest first: written oldest first, the rows' order follows time as it does for
    // what is written later, and search answers the newest messages first by that order.
    for (auto it = conversations.rbegin(); it != conversations.rend(); ++it) {
        const StoredConversation& stored = *it;
        // A conversation whose id is stored, deleted or not, is skipped and left unchanged.
        auto known = Statement::prepare(db_.get(), "SELECT 1 FROM conversations WHERE id = ?");
        if (!known) return failure();
        known->bind(1, stored.conversation.id);
        const int rc = known->step();
        if (rc == SQLITE_ROW) continue;
        if (rc != SQLITE_DONE) return failure();
        if (auto r = add_conversation(stored.conversation); !r) return r.failure();
        for (const auto& m : stored.messages)
            if (auto r = put_message(m, true); !r) return r.failure();
        ++added;
    }
    // The flag is written in the same transaction, so has_flag turns true only with a committed
    // import; OR REPLACE lets the flag be set again without error.
    auto mark = Statement::prepare(db_.get(), "INSERT OR REPLACE INTO meta(key, value) VALUES(?, '1')");
    if (!mark) return failure();
    mark->bind(1, flag);
    if (mark->step() != SQLITE_DONE || !t.commit()) return failure();
    return added;
}

Result<bool> SqliteHistory::has_flag(std::string_view flag) {
    std::lock_guard lock(mutex_);
    auto s = Statement::prepare(db_.get(), "SELECT 1 FROM meta WHERE key = ?");
    if (!s) return failure();
    s->bind(1, flag);
    const int rc = s->step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failure();
    // A stored key with any value counts as set.
    return rc == SQLITE_ROW;
}

}  // namespace tarvin
