/*
 * Tests of the SQLite conversation history store and of the history_ commands that sit over it.
 * The History fixture gives each test its own folder and opens SqliteHistory on a file in a
 * subfolder not yet created. It covers paging by cursor, message ranges, file permissions and
 * journal mode, recovery from a damaged file, a full disk, and search that folds Persian and
 * Arabic spelling variants. HistoryCommands points a HostDoubles' history service at the same
 * store and drives it through the command table. Those tests cover import, rename, export through
 * the download save path, delete and restore, and which window may call.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <sqlite3.h>

#include "host/core/command_table.h"
#include "host/core/history/search_text.h"
#include "host/core/history/sqlite_history.h"
#include "tests/unit/host/fake_shell.h"

namespace tarvin {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A folder of its own per test, holding the history file.
class History : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("tarvin-history-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(folder);
        file = folder / "tarvin" / "history.db";
    }
    void TearDown() override { fs::remove_all(folder); }

    // A failed open is recorded as a test failure and yields a null pointer.
    std::unique_ptr<SqliteHistory> open(HistoryOptions options = {}) {
        auto h = SqliteHistory::open(file, options);
        EXPECT_TRUE(h) << (h ? "" : h.error());
        return h ? std::move(h.value()) : nullptr;
    }

    static Conversation conv(const std::string& id, std::int64_t at = 1000) { return {id, "title " + id, "m", false, at, at}; }
    // The state defaults to "done"; tests pass "streaming" to see how unfinished replies are
    // treated.
    static Message msg(const std::string& conv, const std::string& id, const std::string& text, std::int64_t at = 1000,
                       std::string state = "done") {
        return {id, conv, "user", text, std::move(state), at, "{}"};
    }
    static std::vector<std::string> ids(const std::vector<Conversation>& list) {
        std::vector<std::string> out;
        for (const auto& c : list) out.push_back(c.id);
        return out;
    }
    static std::vector<std::string> ids(const Result<ConversationPage>& page) { return ids(page->conversations); }
    static std::vector<std::string> ids(const std::vector<Message>& messages) {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.id);
        return out;
    }

    fs::path folder;
    fs::path file;
};

TEST_F(History, KeepsConversationsAndMessagesAcrossRuns) {
    {
        auto h = open();
        ASSERT_TRUE(h->append(conv("a"), msg("a", "a1", "first", 1000)));
        ASSERT_TRUE(h->append(conv("b"), msg("b", "b1", "other", 2000)));
        // The message is appended empty while streaming and then updated in place. Reopening turns
        // the still-streaming state into "interrupted", keeping text and extra.
        ASSERT_TRUE(h->append(conv("a"), {"a2", "a", "assistant", "", "streaming", 3000, R"({"model":"x"})"}));
        ASSERT_TRUE(h->update({"a2", "a", "assistant", "half a reply", "streaming", 3000, R"({"model":"x"})"}));
        ASSERT_TRUE(h->append(conv("c"), msg("c", "c1", "third", 500)));
        ASSERT_TRUE(h->pin("c", true));
        ASSERT_TRUE(h->rename("b", "تازه"));
        // Pinned first, then by newest message: a's latest is at 3000 and b's at 2000, and c,
        // pinned, leads despite its 500.
        EXPECT_EQ(ids(h->list("", 0)), (std::vector<std::string>{"c", "a", "b"}));  // pinned, then newest
        ASSERT_TRUE(h->set_deleted("c", true));
        EXPECT_EQ(ids(h->list("", 0)), (std::vector<std::string>{"a", "b"}));
        ASSERT_TRUE(h->set_deleted("c", false));
        // Deleting is undone within a run, but b is still deleted when the store closes, so the
        // next open drops it for good and search finds none of its text.
        ASSERT_TRUE(h->set_deleted("b", true));
        EXPECT_FALSE(h->rename("nope", "x"));
        EXPECT_FALSE(h->update(msg("a", "nope", "x")));
    }
    auto h = open();
    const auto list = h->list("", 0)->conversations;
    EXPECT_EQ(ids(list), (std::vector<std::string>{"c", "a"}));  // the deleted one is gone for good
    EXPECT_TRUE(list[0].pinned);
    const auto messages = h->messages("a", {})->messages;
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "first");
    EXPECT_EQ(messages[1].text, "half a reply");
    EXPECT_EQ(messages[1].state, "interrupted");  // streaming when the last run ended
    EXPECT_EQ(messages[1].extra, R"({"model":"x"})");
    EXPECT_TRUE(h->messages("b", {})->messages.empty());
    EXPECT_TRUE(h->search("other", 10)->empty());
}

// Pages walked one after another meet every conversation once, in the list's order, whatever
// moved up or went away between them.
TEST_F(History, ListsAPageAtATimeWithoutRepeatsOrGaps) {
    auto h = open();
    for (int i = 0; i < 7; ++i) {
        const std::string id = "c" + std::to_string(i);
        // c0 and c1 share a time: the order between them still holds across pages.
        const std::int64_t at = 1000 + std::max(i, 1);
        ASSERT_TRUE(h->append(conv(id, at), msg(id, id + "-m", "x", at)));
    }
    ASSERT_TRUE(h->pin("c2", true));
    const auto whole = ids(h->list("", 0));
    EXPECT_EQ(whole, (std::vector<std::string>{"c2", "c6", "c5", "c4", "c3", "c0", "c1"}));
    std::vector<std::string> walked;
    std::string after;
    do {
        auto page = h->list(after, 1);
        ASSERT_TRUE(page) << page.error();
        ASSERT_EQ(page->conversations.size(), 1u);
        walked.push_back(page->conversations[0].id);
        after = page->next;
    } while (!after.empty() && walked.size() < 10);
    EXPECT_EQ(walked, whole);

    const auto first = h->list("", 3);
    EXPECT_EQ(ids(first), (std::vector<std::string>{"c2", "c6", "c5"}));
    ASSERT_FALSE(first->next.empty());
    // Between two pages, c3 jumps above the cursor and c0 is deleted. The second page then holds
    // only what was still below the cursor, c4 and c1, with no repeats and no gaps.
    ASSERT_TRUE(h->append(conv("c3"), msg("c3", "c3-new", "y", 9000)));  // moves to the top
    ASSERT_TRUE(h->set_deleted("c0", true));
    const auto second = h->list(first->next, 3);
    EXPECT_EQ(ids(second), (std::vector<std::string>{"c4", "c1"}));
    EXPECT_TRUE(second->next.empty());
    // A cursor that does not parse is an error, not an empty page.
    EXPECT_FALSE(h->list("2.x", 3));
}

// Ten messages of one conversation between two of another: which of them each range reads.
TEST_F(History, ReadsMessagesFromTheEndAPageAtATime) {
    auto h = open();
    ASSERT_TRUE(h->append(conv("b"), msg("b", "b0", "other")));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(h->append(conv("a"), msg("a", "a" + std::to_string(i), "x")));
    ASSERT_TRUE(h->append(conv("b"), msg("b", "b1", "other")));
    struct Case {
        const char* conversation;
        MessageRange range;
        std::vector<std::string> messages;
        bool earlier;
    };
    // The fields are before, from and limit. With `from` set, the page runs from that message to
    // `before` or the end, ignoring limit: from a5 with limit 2 gives a5 to a9. Otherwise the last
    // `limit` messages before `before` are read, and 0 means all. `earlier` tells whether older
    // messages remain. Ids from another conversation are ignored, and an unknown conversation
    // gives an empty page.
    const Case cases[] = {
        {"a", {"", "", 3}, {"a7", "a8", "a9"}, true},
        {"a", {"a7", "", 3}, {"a4", "a5", "a6"}, true},
        {"a", {"a2", "", 3}, {"a0", "a1"}, false},
        {"a", {"", "", 0}, {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"}, false},
        {"a", {"", "a5", 2}, {"a5", "a6", "a7", "a8", "a9"}, true},  // from a search hit
        {"a", {"a7", "a3", 1}, {"a3", "a4", "a5", "a6"}, true},
        {"a", {"", "a0", 1}, {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"}, false},
        {"a", {"b1", "b0", 2}, {"a8", "a9"}, true},  // another conversation's messages mark nothing
        {"a", {"a0", "", 3}, {}, false},
        {"b", {"", "", 5}, {"b0", "b1"}, false},
        {"z", {"", "", 5}, {}, false},
    };
    for (const auto& c : cases) {
        const auto page = h->messages(c.conversation, c.range);
        ASSERT_TRUE(page) << page.error();
        const std::string what = std::string(c.conversation) + " before '" + std::string(c.range.before) + "' from '" +
                                 std::string(c.range.from) + "' limit " + std::to_string(c.range.limit);
        EXPECT_EQ(ids(page->messages), c.messages) << what;
        EXPECT_EQ(page->earlier, c.earlier) << what;
    }
    EXPECT_EQ(h->find("a")->value_or(Conversation{}).title, "title a");
    // find answers nullopt both for an unknown id and for a deleted conversation.
    EXPECT_EQ(*h->find("z"), std::nullopt);
    ASSERT_TRUE(h->set_deleted("a", true));
    EXPECT_EQ(*h->find("a"), std::nullopt);
}

TEST_F(History, FileIsThePersonsOnlyInWalModeWithItsSchemaVersion) {
    auto h = open();
    ASSERT_TRUE(h->append(conv("a"), msg("a", "a1", "x")));
    // The file is 0600 and its folder 0700.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    sqlite3* raw = nullptr;
    // A separate read-only connection reads the settings the store left in the file: WAL
    // journaling and user_version 1.
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite::Db db(raw);
    auto mode = sqlite::Statement::prepare(db.get(), "PRAGMA journal_mode");
    ASSERT_TRUE(mode);
    ASSERT_EQ(mode->step(), SQLITE_ROW);
    EXPECT_EQ(mode->text(0), "wal");
    auto version = sqlite::Statement::prepare(db.get(), "PRAGMA user_version");
    ASSERT_EQ(version->step(), SQLITE_ROW);
    EXPECT_EQ(version->integer(0), 1);
}

TEST_F(History, DamagedFileIsMovedAsideAndTheFreshOneToldOnce) {
    fs::create_directories(file.parent_path());
    // Bytes that are not a SQLite file make open move the file aside and start afresh instead of
    // failing.
    const std::string garbage = "this is not a database at all\x01\x02\xff" + std::string(5000, '\x7f');
    std::ofstream(file, std::ios::binary) << garbage;
    auto h = open();
    ASSERT_TRUE(h);
    // The notice about the move is handed out once; the second take gets nothing.
    EXPECT_EQ(h->take_notice(), std::string(history_moved_text));
    EXPECT_EQ(h->take_notice(), std::nullopt);
    ASSERT_TRUE(h->append(conv("a"), msg("a", "a1", "after")));
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().starts_with("history.db.damaged-")) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    // Exactly one file named "history.db.damaged-" followed by a suffix holds the old bytes
    // unchanged.
    EXPECT_EQ(read_file(aside[0]), garbage);
}

TEST_F(History, FullDiskAnswersItsOwnTextAndTheStoreGoesOn) {
    // 40 pages cap the file, so 4000-byte messages fill it well before 200 appends. The loop stops
    // at the first failure.
    auto h = open({.max_pages = 40});
    ASSERT_TRUE(h->append(conv("a"), msg("a", "a0", "kept")));
    Result<void> last;
    for (int i = 1; i < 200 && last; ++i) last = h->append(conv("a"), msg("a", "a" + std::to_string(i), std::string(4000, 'x')));
    ASSERT_FALSE(last);
    EXPECT_EQ(last.error(), history_full_text);
    // A 400000-byte update cannot fit; it fails and leaves the old text of a0 intact.
    EXPECT_FALSE(h->update(msg("a", "a0", std::string(400000, 'y'))));
    const auto messages = h->messages("a", {});
    ASSERT_TRUE(messages);
    EXPECT_EQ(messages->messages.front().text, "kept");  // the failed update left it whole
    // After the failures, a small write still succeeds.
    EXPECT_TRUE(h->rename("a", "still writable"));
}

// Each text is stored as a message; the query finds it or not.
TEST_F(History, SearchMatchesPersianSpellingVariants) {
    struct Case {
        std::string stored, query;
        bool found;
    } cases[] = {
        {"علي رفت", "علی", true},                 // Arabic yeh in the text
        {"ترکى", "ترکی", true},                   // alef maksura
        {"کتاب خوب", "علي", false},
        {"كتاب", "کتاب", true},                   // Arabic kaf in the text
        {"کتاب", "كتاب", true},                   // and in the query
        {"می\u200Cخواهم بروم", "می خواهم", true},  // ZWNJ in the text, space in the query
        {"می خواهم", "می\u200Cخواهم", true},
        {"کِتابُ", "کتاب", true},                  // harakat
        {"کتاب", "کَتاب", true},
        {"کتــــاب", "کتاب", true},                // tatweel
        {"سال ۱۴۰۲", "1402", true},               // Persian digits
        {"سال 1402", "۱۴۰۲", true},
        {"سال ٢٠٢٤", "۲۰۲۴", true},               // Arabic digits
        {"سال ۱۴۰۲", "1403", false},
        {"Hello World", "hello", true},
        {"کتابخانه", "کتا", true},                // the last word is a prefix
        {"alpha", "zzz OR alpha", false},         // every word must occur: OR is a word
        {"alpha", "\"alpha", true},               // quotes are no syntax
    };
    auto h = open();
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "c" + std::to_string(n++);
        ASSERT_TRUE(h->append(conv(id), msg(id, id + "m", c.stored)));
        const auto hits = h->search(c.query, 50);
        ASSERT_TRUE(hits) << c.query << ": " << hits.error();
        const bool found = std::any_of(hits->begin(), hits->end(), [&](const SearchHit& x) { return x.message == id + "m"; });
        EXPECT_EQ(found, c.found) << c.stored << " / " << c.query;
        // Deleting each conversation after its case keeps its text out of later cases' hits.
        ASSERT_TRUE(h->set_deleted(id, true));
    }
}

TEST_F(History, QueriesThatLookLikeSearchSyntaxAreWords) {
    auto h = open();
    ASSERT_TRUE(h->append(conv("a"), msg("a", "a1", "near words here")));
    // Strings with quotes, parentheses, operators, column prefixes or only spaces must not make
    // search fail.
    for (const std::string q : {"NEAR(near words)", "words*", "title: near", "^near", "\"", "(", "a AND", "-near", "{near}", "   "}) {
        const auto hits = h->search(q, 10);
        EXPECT_TRUE(hits) << q << ": " << (hits ? "" : hits.error());
    }
    // Each word is wrapped in double quotes with inner quotes doubled and followed by `*`, and
    // letters are lowercased. So `a"b NEAR(c` becomes `"a""b"*` and `"near(c"*`.
    EXPECT_EQ(fts_query("a\"b NEAR(c"), "\"a\"\"b\"* \"near(c\"*");
    // A query of only spaces and a zero-width non-joiner yields no words at all.
    EXPECT_EQ(fts_query(" \u200C "), "");
}

TEST_F(History, SearchFindsTitlesAndMarksTheMatchInTheStoredText) {
    auto h = open();
    ASSERT_TRUE(h->append({"a", "سفر به شیراز", "", false, 1, 1}, msg("a", "a1", "برنامه\u200Cی سال ۱۴۰۲ برای كتاب\uE000")));
    // The query spells the title with a different yeh. A title hit has an empty message id, and
    // its snippet is the stored title with the match between U+E000 and U+E001.
    auto hits = h->search("شيراز", 10);
    ASSERT_TRUE(hits);
    ASSERT_EQ(hits->size(), 1u);
    EXPECT_EQ((*hits)[0].message, "");
    EXPECT_EQ((*hits)[0].snippet, "سفر به \uE000شیراز\uE001");
    hits = h->search("1402 کتاب", 10);
    ASSERT_EQ(hits->size(), 1u);
    EXPECT_EQ((*hits)[0].conversation, "a");
    EXPECT_EQ((*hits)[0].title, "سفر به شیراز");
    // The snippet keeps the stored spelling and marks only the first matching word. It also drops
    // the U+E000 the stored text itself carried, so only the search's own marks remain.
    EXPECT_EQ((*hits)[0].snippet, "برنامه\u200Cی سال \uE000۱۴۰۲\uE001 برای كتاب");  // the original spelling, one mark
}

// A common word stops at the limit: titles first, then the newest messages, across conversations.
TEST_F(History, SearchAnswersTitlesThenTheNewestMessagesUpToTheLimit) {
    auto h = open();
    // An imported list is newest first: its newest message is still found before its older ones.
    ASSERT_TRUE(h->import({{conv("new", 20), {msg("new", "i-new", "باران کهنه")}},
                           {conv("old", 10), {msg("old", "i-old", "باران کهنه‌تر")}}}, "flag"));
    ASSERT_TRUE(h->append({"t", "باران", "", false, 1, 1}, msg("t", "t0", "هوا")));
    for (int i = 0; i < 6; ++i) {
        const std::string c = i % 2 ? "odd" : "even";
        ASSERT_TRUE(h->append(conv(c), msg(c, "m" + std::to_string(i), "باران " + std::to_string(i))));
    }
    const auto hits = h->search("باران", 4);
    ASSERT_TRUE(hits);
    std::vector<std::string> got;
    for (const auto& hit : *hits) got.push_back(hit.message.empty() ? "title " + hit.conversation : hit.message);
    // With a limit of 4, the title hit comes first and then messages by recency. Of the six
    // appended messages, m5, m4 and m3 are the newest.
    EXPECT_EQ(got, (std::vector<std::string>{"title t", "m5", "m4", "m3"}));
    const auto all = h->search("باران", 20);
    // Nine in all: one title, the six appended messages, and the two imported ones last. The
    // imported newest-first order puts i-new before i-old.
    ASSERT_EQ(all->size(), 9u);
    EXPECT_EQ((*all)[7].message, "i-new");
    EXPECT_EQ((*all)[8].message, "i-old");
}

TEST(SearchSnippet, CutsAroundTheFirstMatchKeepingMarksWhole) {
    const std::string long_text = std::string(200, 'a') + " کِتاب " + std::string(200, 'b');
    // The 40 bounds the snippet's length: text cut off at either end is marked with an ellipsis,
    // and the marked word keeps its harakat.
    const auto s = search_snippet(long_text, "کتاب", 40);
    EXPECT_TRUE(s.starts_with("…"));
    EXPECT_TRUE(s.ends_with("…"));
    EXPECT_NE(s.find("\uE000کِتاب\uE001"), std::string::npos);
    // With no match the snippet is the text's start cut before the newline: "line one" is 8
    // characters, followed by an ellipsis.
    EXPECT_EQ(search_snippet("line one\nline two", "absent", 8), "line one…");
}

// The command bodies over a real store, as the bridge calls them.
class HistoryCommands : public History {
protected:
    void SetUp() override {
        History::SetUp();
        store = open();
        // The fixture owns the store and the services get only its raw pointer. h is declared
        // after store, so it is destroyed first and never holds a dangling pointer.
        h.services.history = store.get();
        // Exports are written through the download save path into this folder.
        h.desktop.downloads = folder / "Downloads";
    }
    // The whole list, and the conversation's messages from `from` or the last `limit` of them.
    Result<Json> list_all() { return h.call("main", "history_list", {{"after", ""}, {"limit", 1000}}); }
    Result<Json> open_conv(const std::string& id, int limit = 1000, const std::string& before = "", const std::string& from = "") {
        return h.call("main", "history_open", {{"id", id}, {"before", before}, {"from", from}, {"limit", limit}});
    }
    std::unique_ptr<SqliteHistory> store;
    test::HostDoubles h;
};

TEST_F(HistoryCommands, ImportRepairsTheLocalListOnceWithoutACap) {
    Json list = Json::array({
        42,
        {{"id", ""}, {"messages", Json::array()}},
        {{"id", "no-messages"}},
        {{"id", "dup"}, {"title", "kept"}, {"messages", Json::array({{{"role", "user"}, {"content", "hi"}}})}},
        {{"id", "dup"}, {"title", "dropped"}, {"messages", Json::array()}},
        {{"id", "mixed"}, {"title", 7}, {"messages", Json::array({
            "text", {{"role", "user"}, {"content", 3}}, {{"role", "robot"}, {"content", "x"}},
            {{"role", "assistant"}, {"content", ""}},
            {{"role", "assistant"}, {"content", "partial"}, {"streaming", true}},
            {{"kind", "task"}, {"goal", "open files"}, {"state", "done"}, {"steps", Json::array({"one"})}}})}},
    });
    // Of the 81 entries, 77 are imported. Dropped are the non-object 42, the empty id, the entry
    // with no messages array and the second "dup". No cap stops the 75 "old" ones.
    for (int i = 0; i < 75; ++i) list.push_back({{"id", "old" + std::to_string(i)}, {"messages", Json::array()}});
    ASSERT_EQ(list_all()->at("imported"), false);
    auto r = h.call("main", "history_import", {{"convs", list}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->at("imported"), 77);
    const auto listed = list_all();
    EXPECT_EQ(listed->at("imported"), true);
    ASSERT_EQ(listed->at("convs").size(), 77u);
    EXPECT_EQ(listed->at("convs")[0]["id"], "dup");  // the order of the list is kept
    EXPECT_EQ(listed->at("convs")[0]["title"], "kept");
    EXPECT_EQ(listed->at("convs")[76]["id"], "old74");
    const auto opened = open_conv("mixed");
    ASSERT_TRUE(opened);
    const Json& mixed = opened->at("messages");
    // Three of the six messages in "mixed" survive. Each unfinished reply comes back marked
    // interrupted, with no "streaming" key. The task keeps its steps and gets no content.
    ASSERT_EQ(mixed.size(), 3u);
    EXPECT_EQ(mixed[0]["interrupted"], true);
    EXPECT_EQ(mixed[1]["content"], "partial");
    EXPECT_EQ(mixed[1]["interrupted"], true);
    EXPECT_FALSE(mixed[1].contains("streaming"));
    EXPECT_EQ(mixed[2]["kind"], "task");
    EXPECT_EQ(mixed[2]["steps"], Json::array({"one"}));
    EXPECT_FALSE(mixed[2].contains("content"));
    // The second start imports nothing, even what is new in the list.
    r = h.call("main", "history_import", {{"convs", Json::array({{{"id", "later"}, {"messages", Json::array()}}})}});
    EXPECT_EQ(r->at("imported"), 0);
    EXPECT_EQ(list_all()->at("convs").size(), 77u);
}

TEST_F(HistoryCommands, ManageAndExportThroughTheSavePath) {
    const Json conv = {{"id", "k1"}, {"title", "نامه"}, {"model", "m"}};
    ASSERT_TRUE(h.call("main", "history_append", {{"conv", conv}, {"message", {{"id", "u1"}, {"role", "user"}, {"content", "سلام"}}}}));
    ASSERT_TRUE(h.call("main", "history_append", {{"conv", conv}, {"message", {{"id", "r1"}, {"role", "assistant"}, {"content", ""}, {"streaming", true}}}}));
    ASSERT_TRUE(h.call("main", "history_update", {{"conv", "k1"}, {"message", {{"id", "r1"}, {"role", "assistant"}, {"content", "درود"}}}}));
    // A title of only whitespace is refused, and the next title is trimmed before it is stored.
    EXPECT_FALSE(h.call("main", "history_rename", {{"id", "k1"}, {"title", " \t "}}));
    ASSERT_TRUE(h.call("main", "history_rename", {{"id", "k1"}, {"title", "  نامه‌ی تازه "}}));
    const auto opened = open_conv("k1");
    EXPECT_EQ(opened->at("conv")["title"], "نامه‌ی تازه");
    const Json& messages = opened->at("messages");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1]["content"], "درود");
    // The update without "streaming" settles the reply, so it is not reported as interrupted.
    EXPECT_FALSE(messages[1].contains("interrupted"));

    auto md = h.call("main", "history_export", {{"id", "k1"}, {"format", "markdown"}});
    ASSERT_TRUE(md) << md.error();
    EXPECT_EQ(fs::path(md->get<std::string>()).filename(), "نامه‌ی تازه.md");
    EXPECT_EQ(read_file(md->get<std::string>()), "# نامه‌ی تازه\n\n## شما\n\nسلام\n\n## دستیار\n\nدرود\n\n");
    md = h.call("main", "history_export", {{"id", "k1"}, {"format", "markdown"}});
    // The second export of the same title gets the numbered free name instead of replacing the
    // first file.
    EXPECT_EQ(fs::path(md->get<std::string>()).filename(), "نامه‌ی تازه (2).md");  // never replaces a file
    // An empty id exports every conversation as one JSON array.
    auto all = h.call("main", "history_export", {{"id", ""}, {"format", "json"}});
    ASSERT_TRUE(all) << all.error();
    const auto back = Json::parse(read_file(all->get<std::string>()));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]["title"], "نامه‌ی تازه");
    EXPECT_EQ(back[0]["messages"][1]["content"], "درود");
    // Three successful exports, three reveals.
    EXPECT_EQ(h.desktop.revealed.size(), 3u);
    EXPECT_FALSE(h.call("main", "history_export", {{"id", "k1"}, {"format", "pdf"}}));
    EXPECT_FALSE(h.call("main", "history_export", {{"id", "missing"}, {"format", "json"}}));

    ASSERT_TRUE(h.call("main", "history_delete", {{"id", "k1"}}));
    // A deleted conversation drops out of search, and restoring it brings its messages back.
    EXPECT_TRUE(h.call("main", "history_search", {{"query", "درود"}})->empty());
    ASSERT_TRUE(h.call("main", "history_restore", {{"id", "k1"}}));
    const auto hits = h.call("main", "history_search", {{"query", "درود"}});
    ASSERT_EQ(hits->size(), 1u);
    EXPECT_EQ((*hits)[0]["message"], "r1");
}

TEST_F(HistoryCommands, ListAndOpenAPageAtATime) {
    for (int i = 0; i < 5; ++i) {
        const std::string id = "k" + std::to_string(i);
        ASSERT_TRUE(h.call("main", "history_append", {{"conv", {{"id", id}, {"title", id}, {"model", "m"}}},
                                                      {"message", {{"id", id + "-u"}, {"role", "user"}, {"content", id}}}}));
    }
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(h.call("main", "history_append", {{"conv", {{"id", "k0"}, {"title", "k0"}, {"model", "m"}}},
                                                       {"message", {{"id", "r" + std::to_string(i)}, {"role", "assistant"}, {"content", "r"}}}}));
    std::vector<std::string> walked;
    Json after = "";
    // The walk ends when `next` stops being a string; five conversations at two per page take
    // three pages.
    while (after.is_string() && walked.size() < 10) {
        const auto page = h.call("main", "history_list", {{"after", after}, {"limit", 2}});
        ASSERT_TRUE(page) << page.error();
        for (const auto& c : page->at("convs")) walked.push_back(c["id"]);
        after = page->at("next");
    }
    EXPECT_EQ(walked.size(), 5u);
    EXPECT_EQ(walked.front(), "k0");  // its last message is the newest
    EXPECT_FALSE(h.call("main", "history_list", {{"after", "nonsense"}, {"limit", 2}}));

    auto last = open_conv("k0", 2);
    ASSERT_TRUE(last) << last.error();
    EXPECT_EQ(last->at("conv")["id"], "k0");
    EXPECT_EQ(last->at("messages").size(), 2u);
    EXPECT_EQ(last->at("messages")[1]["id"], "r3");
    // k0 holds five messages: k0-u and r0 to r3. The last two are r2 and r3, with older ones left.
    EXPECT_EQ(last->at("earlier"), true);
    const auto above = open_conv("k0", 10, "r2");
    // Before r2, at most 10 are read: k0-u, r0 and r1, nothing earlier.
    EXPECT_EQ(above->at("messages").size(), 3u);
    EXPECT_EQ(above->at("earlier"), false);
    EXPECT_EQ(open_conv("k0", 1, "", "r0")->at("messages").size(), 4u);
    // At the store a limit of 0 reads everything, but the command raises it to one message.
    EXPECT_EQ(open_conv("k0", 0)->at("messages").size(), 1u);  // a page holds one at least
    const auto missing = open_conv("nope");
    // An unknown id answers a null conv and no messages, not an error.
    EXPECT_EQ(missing->at("conv"), nullptr);
    EXPECT_TRUE(missing->at("messages").empty());
}

TEST_F(HistoryCommands, AreTheMainWindowsOnlyAndFailPlainlyWithoutAStore) {
    for (const auto& command : command_table()) {
        if (!command.name.starts_with("history_")) continue;
        // Every history command is granted to the main window alone.
        EXPECT_EQ(command.grants, unsigned(to_main)) << command.name;
    }
    EXPECT_EQ(h.call("agent", "history_list", {{"after", ""}, {"limit", 10}}).error(), "history_list not allowed on window agent");
    // With no store, a command fails with a Persian message containing that word instead of
    // reaching a null pointer.
    h.services.history = nullptr;
    const auto r = h.call("main", "history_rename", {{"id", "a"}, {"title", "b"}});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("تاریخچه"), std::string::npos);
}

}  // namespace
}  // namespace tarvin
