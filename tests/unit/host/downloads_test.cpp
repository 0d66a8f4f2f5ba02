/*
 * Tests for saving downloads: how a wished-for name is cleaned, and how a free name is found
 * without ever replacing a file. It also covers writing a whole base64 file in one call, and
 * writing one in pieces through begin, append and finish. Each fixture test points the fake
 * desktop's downloads folder at its own temporary folder and calls commands through
 * HostDoubles::call, so the bridge's checks run first. The piecewise tests check that a begun file
 * holds its name on disk until it is finished. They also check that every other ending, including
 * destruction of the HostDoubles that began it, leaves the folder empty.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "host/core/command_table.h"
#include "host/core/commands/download_commands.h"
#include "host/core/download_names.h"
#include "host/core/partial_downloads.h"
#include "tests/unit/host/fake_shell.h"

namespace tarvin {
namespace {

using test::repeat;

namespace fs = std::filesystem;

// Names are capped at 120 characters and 255 bytes, whichever bites first. For example, 200 'x'
// plus ".png" keeps the first 120 'x' and loses the extension. 120 four-byte emoji (480 bytes)
// keep 63, or 252 bytes, because a 64th would make 256 and no character is cut in half. 120
// three-byte characters keep 85, exactly 255 bytes. Control and bidi characters are removed, each
// invalid byte becomes U+FFFD, and anything left empty, "." or ".." falls back to "tarvin".
TEST(DownloadNames, CleaningDropsForbiddenCharactersAndKeeps120WithinTheByteLimit) {
    struct Case {
        std::string wished;
        std::string cleaned;
    } cases[] = {
        {"a/b:c*.png", "abc.png"},
        {"\"*/:<>?\\|", "tarvin"},
        {"", "tarvin"},
        {"..", "tarvin"},
        {"./", "tarvin"},
        {" spaced .png", " spaced .png"},
        {std::string(200, 'x') + ".png", std::string(120, 'x')},
        {std::string(119, 'x') + "تصویر", std::string(119, 'x') + "ت"},
        {std::string("a\0b.png", 7), "ab.png"},                            // NUL
        {"x\ty\n\x1b\x1f\x01.png", "xy.png"},                               // other C0 controls
        {"invoice\u202Efdp.exe", "invoicefdp.exe"},                          // right-to-left override
        {"\u202Aa\u202Bb\u202Cc\u202Dd\u2066e\u2067f\u2068\u2069.png", "abcdef.png"},  // every bidi control
        {"\x02\u2069", "tarvin"},
        {"نامه\u200Cها.png", "نامه\u200Cها.png"},                            // the joiners Persian needs stay
        {repeat("😀", 120), repeat("😀", 63)},                              // 480 bytes: cut to 252, not mid-character
        {repeat("字", 120), repeat("字", 85)},                              // exactly 255 bytes
        {"a\xFF\xC3" "b.png", "a\uFFFD\uFFFDb.png"},                        // bytes that are not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(clean_download_name(c.wished), c.cleaned) << c.wished;
}

TEST(DownloadNames, FreePathNumbersTheStemBeforeTheLastDot) {
    const std::string long_name = std::string(251, 'x') + ".png";
    struct Case {
        std::string name;
        std::set<std::string> taken;
        std::string expected;        // the file name found, or the failure
        // When the check for one of these names fails, free_path stops and returns the Persian
        // failure text with the check's own error, instead of skipping the name.
        std::set<std::string> unreadable{};  // names whose check fails
    } cases[] = {
        {"photo.png", {}, "photo.png"},
        {"photo.png", {"photo.png"}, "photo (2).png"},
        {"photo.png", {"photo.png", "photo (2).png"}, "photo (3).png"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (2).gz"},
        {".bashrc", {".bashrc"}, ".bashrc (2)"},
        {"README", {"README"}, "README (2)"},
        {long_name, {long_name}, std::string(247, 'x') + " (2).png"},  // the number fits in 255 bytes
        {"a." + std::string(253, 'e'), {"a." + std::string(253, 'e')}, " (2)." + std::string(250, 'e')},
        // At the limit its own second variant is the name itself: asked once, then the third.
        {std::string(247, 'x') + " (2).png", {std::string(247, 'x') + " (2).png"}, std::string(247, 'x') + " (3).png"},
        {"photo.png", {"photo.png"}, "نمی‌توان دید که این نام در پوشهٔ دانلودها آزاد است یا نه: Permission denied",
         {"photo (2).png"}},
    };
    for (const auto& c : cases) {
        std::set<std::string> asked;
        const auto path = free_path("/d", c.name, [&](const fs::path& p) -> Result<bool> {
            // The callback fails the test if free_path asks about any file name twice. This covers
            // the case where a trimmed variant equals the name itself.
            EXPECT_TRUE(asked.insert(p.filename()).second) << "asked twice: " << p;
            if (c.unreadable.contains(p.filename())) return fail(ErrorKind::refused, "Permission denied");
            return c.taken.contains(p.filename());
        });
        EXPECT_EQ(path ? path->filename().string() : path.error(), c.expected) << c.name;
        if (path) {
            EXPECT_LE(path->filename().string().size(), 255u);
        }
    }
    // A checker that calls every name taken drives free_path through all its variants to the
    // Persian "no free name" failure. This fails rather than looping forever.
    const auto full = free_path("/d", "x.png", [](const fs::path&) { return true; });
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error(), "در پوشهٔ دانلودها نام آزادی برای این فایل نماند");
}

class SaveDownload : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and test name keep folders of different runs and tests apart, and
        // remove_all clears anything left from an earlier run.
        folder = fs::temp_directory_path() / ("tarvin-downloads-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        h.desktop.downloads = folder;
    }
    void TearDown() override { fs::remove_all(folder); }

    Result<Json> save(const std::string& name, const std::string& data) {
        return h.call("main", "save_download", {{"name", name}, {"data", data}});
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder;
    test::HostDoubles h;
};

// "TWFu" decodes to "Man" and "TWFueQ==" to "Many". The second save under the same name lands in
// "abc (2).png" and leaves the first file's bytes alone, and each successful save reveals its file
// once.
TEST_F(SaveDownload, WritesNewFilesAndNeverReplaces) {
    const auto first = save("a/b:c*.png", "TWFu");
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(first.value(), (folder / "abc.png").string());
    EXPECT_EQ(read(folder / "abc.png"), "Man");
    const auto second = save("abc.png", "TWFueQ==");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value(), (folder / "abc (2).png").string());
    EXPECT_EQ(read(folder / "abc.png"), "Man");
    EXPECT_EQ(h.desktop.revealed.size(), 2u);
}

TEST_F(SaveDownload, BadBase64WritesNothing) {
    // Unpadded base64 and base64 with a newline are both refused before any file is created.
    for (const char* data : {"TWFueQ", "TWFu\nTWFu"}) {
        const auto r = save("x.png", data);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

TEST_F(SaveDownload, FailsInPersianWhenEveryVariantIsTaken) {
    std::ofstream(folder / "full.txt") << "x";
    // This fills "full.txt" and "full (2).txt" through "full (999).txt" so that no variant is
    // free. The original's content is then checked to be untouched.
    for (int n = 2; n <= 999; ++n) std::ofstream(folder / ("full (" + std::to_string(n) + ").txt")) << "x";
    const auto r = save("full.txt", "TWFu");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "در پوشهٔ دانلودها نام آزادی برای این فایل نماند");
    EXPECT_EQ(read(folder / "full.txt"), "x");
}

TEST_F(SaveDownload, AMissingFolderIsCreated) {
    h.desktop.downloads = folder / "new" / "Downloads";
    const auto r = save("x.png", "TWFu");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(read(folder / "new" / "Downloads" / "x.png"), "Man");
}

// A path over the system's 4096-byte limit cannot be looked at: the failure is the file
// system's own, in a Persian sentence, and nothing is written.
TEST_F(SaveDownload, ANameThatCannotBeCheckedFailsWithTheFileSystemsError) {
    fs::path deep = folder;
    while (deep.string().size() < 3700) deep /= std::string(200, 'd');
    // The extra 1 covers the separator that /= adds, so the folder path comes to exactly 4000
    // bytes. A 120-byte name plus its separator then makes 4121, over the 4096 limit, so the
    // name's check fails.
    deep /= std::string(4000 - deep.string().size() - 1, 'd');  // 4000 bytes: the folder itself can be made
    h.desktop.downloads = deep;
    const auto r = save(std::string(120, 'n'), "TWFu");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "نمی‌توان دید که این نام در پوشهٔ دانلودها آزاد است یا نه: File name too long");
    EXPECT_TRUE(fs::is_empty(deep));
}

TEST_F(SaveDownload, DanglingLinkCountsAsTaken) {
    // The link points at a file that does not exist, yet its name still counts as taken. The last
    // check shows the save did not write through the link.
    fs::create_symlink(folder / "nowhere", folder / "link.png");
    const auto r = save("link.png", "TWFu");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), (folder / "link (2).png").string());
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
}

// Media too large for one message is saved in pieces, into a file that holds its name from the
// start and is gone unless it was finished.
class SaveInPieces : public SaveDownload {
protected:
    Result<Json> begin(const std::string& name) { return h.call("main", "save_download_begin", {{"name", name}}); }
    Result<Json> append(const Json& id, const std::string& data) {
        return h.call("main", "save_download_append", {{"id", id}, {"data", data}});
    }
    Result<Json> finish(const Json& id) { return h.call("main", "save_download_finish", {{"id", id}}); }
};

TEST_F(SaveInPieces, PiecesMakeOneNewFileUnderAFreeName) {
    std::ofstream(folder / "clip.mp4") << "old";
    const auto id = begin("c:lip.mp4");
    ASSERT_TRUE(id) << id.error();
    // begin creates the file under its free name at once, so another save cannot take the name
    // while pieces arrive.
    EXPECT_TRUE(fs::exists(folder / "clip (2).mp4")) << "the name is held while the file grows";
    // An empty piece is accepted and adds nothing. The pieces decode to "Man", " and " and
    // "woman", appended in order.
    for (const char* piece : {"TWFu", "", "IGFuZCA=", "d29tYW4="}) ASSERT_TRUE(append(*id, piece));
    // Nothing is revealed until finish, and then exactly once.
    EXPECT_TRUE(h.desktop.revealed.empty());
    const auto path = finish(*id);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(path.value(), (folder / "clip (2).mp4").string());
    EXPECT_EQ(read(folder / "clip (2).mp4"), "Man and woman");
    EXPECT_EQ(read(folder / "clip.mp4"), "old");
    EXPECT_EQ(h.desktop.revealed.size(), 1u);
    EXPECT_FALSE(append(*id, "TWFu")) << "a finished download takes no more pieces";
    EXPECT_FALSE(finish(*id));
}

// Whatever ends a download before it is finished removes what it wrote.
TEST_F(SaveInPieces, AnUnfinishedFileIsRemoved) {
    // These base64 characters decode to (max_download_piece / 3 + 1) * 3 bytes, which is at least
    // max_download_piece + 1. That makes one byte over the limit the smallest case.
    const auto big_piece = std::string((max_download_piece / 3 + 1) * 4, 'A');
    const struct {
        const char* what;
        std::function<void(const Json& id)> end;
    } cases[] = {
        {"given up", [&](const Json& id) { ASSERT_TRUE(h.call("main", "save_download_abort", {{"id", id}})); }},
        {"a piece that is not base64", [&](const Json& id) { EXPECT_FALSE(append(id, "TWFueQ")); }},
        {"a piece over the limit", [&](const Json& id) {
             EXPECT_EQ(append(id, big_piece).error(), "تکه‌ی فایل بزرگ‌تر از ۱۶ مگابایت است");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto id = begin("part.bin");
        ASSERT_TRUE(id) << id.error();
        ASSERT_TRUE(append(*id, "TWFu"));
        c.end(*id);
        EXPECT_TRUE(fs::is_empty(folder));
        // After any of these endings the id is dead: further appends and finishes fail and create
        // nothing.
        EXPECT_FALSE(append(*id, "TWFu"));
        EXPECT_FALSE(finish(*id));
        EXPECT_TRUE(fs::is_empty(folder));
    }

    // Those still open when the app ends.
    {
        // A second HostDoubles over the same folder begins a download and goes out of scope
        // without finishing. Its destruction removes the held file, which is why the folder ends
        // empty.
        test::HostDoubles other;
        other.desktop.downloads = folder;
        ASSERT_TRUE(other.call("main", "save_download_begin", {{"name", "left.bin"}}));
        EXPECT_TRUE(fs::exists(folder / "left.bin"));
    }
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(SaveInPieces, OnlyAFewAtOnceAndOnlyFromTheMainWindow) {
    std::vector<Json> ids;
    // This opens exactly max_open downloads, so the next begin hits the limit. Finishing one frees
    // a slot for the following begin.
    for (std::size_t i = 0; i < PartialDownloads::max_open; ++i) ids.push_back(begin("x.bin").value());
    EXPECT_EQ(begin("x.bin").error(), "ذخیره‌های نیمه‌تمام بیش از اندازه است");
    ASSERT_TRUE(finish(ids.front()));
    EXPECT_TRUE(begin("x.bin"));
    // Both begin and append are refused from the agent window, even with an id the main window
    // holds.
    EXPECT_FALSE(h.call("agent", "save_download_begin", {{"name", "x.bin"}}));
    EXPECT_FALSE(h.call("agent", "save_download_append", {{"id", ids.back()}, {"data", "TWFu"}}));
}

}  // namespace
}  // namespace tarvin
