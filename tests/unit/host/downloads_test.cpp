#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "host/core/command_table.h"
#include "host/core/download_names.h"
#include "tests/unit/host/fake_shell.h"

namespace tarvin {
namespace {

namespace fs = std::filesystem;

TEST(DownloadNames, CleaningDropsForbiddenCharactersAndKeeps120) {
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
    };
    for (const auto& c : cases) EXPECT_EQ(clean_download_name(c.wished), c.cleaned) << c.wished;
}

TEST(DownloadNames, FreePathNumbersTheStemBeforeTheLastDot) {
    struct Case {
        std::string name;
        std::set<std::string> taken;
        std::string expected;
    } cases[] = {
        {"photo.png", {}, "photo.png"},
        {"photo.png", {"photo.png"}, "photo (2).png"},
        {"photo.png", {"photo.png", "photo (2).png"}, "photo (3).png"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (2).gz"},
        {".bashrc", {".bashrc"}, ".bashrc (2)"},
        {"README", {"README"}, "README (2)"},
    };
    for (const auto& c : cases) {
        const auto path = free_path("/d", c.name, [&](const fs::path& p) { return c.taken.contains(p.filename()); });
        ASSERT_TRUE(path) << c.name;
        EXPECT_EQ(path->filename(), c.expected);
    }
    EXPECT_FALSE(free_path("/d", "x.png", [](const fs::path&) { return true; }));
}

class SaveDownload : public ::testing::Test {
protected:
    void SetUp() override {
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
    for (const char* data : {"TWFueQ", "TWFu\nTWFu"}) {
        const auto r = save("x.png", data);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

TEST_F(SaveDownload, FailsInPersianWhenEveryVariantIsTaken) {
    std::ofstream(folder / "full.txt") << "x";
    for (int n = 2; n <= 999; ++n) std::ofstream(folder / ("full (" + std::to_string(n) + ").txt")) << "x";
    const auto r = save("full.txt", "TWFu");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "در پوشهٔ دانلودها نام آزادی برای این فایل نماند");
    EXPECT_EQ(read(folder / "full.txt"), "x");
}

TEST_F(SaveDownload, DanglingLinkCountsAsTaken) {
    fs::create_symlink(folder / "nowhere", folder / "link.png");
    const auto r = save("link.png", "TWFu");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), (folder / "link (2).png").string());
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
}

}  // namespace
}  // namespace tarvin
