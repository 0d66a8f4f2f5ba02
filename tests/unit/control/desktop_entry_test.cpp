/*
 * Checks how desktop entries are parsed, classified and named, and where they are looked for.
 * parse_desktop_entry turns one file's text and id into an entry, and kind_of and window_names
 * classify it and list the window names it matches. data_dirs orders the directories to search,
 * and AppCatalog::read reads entries from them, with the earlier directories winning. BlockedApps
 * then answers, per window, which name makes it blocked, and builds its catalog again through a
 * reader function once BlockedApps::reread has passed on the clock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "control/guard/app_catalog.h"
#include "control/guard/blocked_apps.h"
#include "control/guard/desktop_entry.h"
#include "tests/unit/control/fakes.h"

namespace tarvin::control {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

TEST(DesktopEntry, ReadsTheDesktopEntryGroupOnly) {
    // Only keys inside the "[Desktop Entry]" group are read. Spaces around "=" and a trailing "\r"
    // are dropped, a localized Name[fa] does not replace Name, and the Lock action's Name and Exec
    // are ignored.
    const auto e = parse_desktop_entry(
        "# a comment\n"
        "[Desktop Entry]\n"
        "Name = KeePassXC\n"
        "Name[fa]=کی‌پس\n"
        "GenericName=Password Manager\r\n"
        "Categories=Utility;Security;Qt;\n"
        "Exec=keepassxc %f\n"
        "StartupWMClass=keepassxc\n"
        "[Desktop Action Lock]\n"
        "Name=Lock\n"
        "Exec=other\n",
        "org.keepassxc.KeePassXC");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "KeePassXC");
    EXPECT_EQ(e->generic_name, "Password Manager");
    EXPECT_EQ(e->categories, "Utility;Security;Qt;");
    EXPECT_EQ(e->exec, "keepassxc %f");
    EXPECT_FALSE(e->hidden);
    // The lowercased id comes first, then the remaining names with duplicates removed: here the
    // last id part, the command and StartupWMClass are all "keepassxc".
    EXPECT_THAT(window_names(*e), ElementsAre("org.keepassxc.keepassxc", "keepassxc"));
    // Text with no "[Desktop Entry]" group gives no entry at all.
    EXPECT_FALSE(parse_desktop_entry("[Other]\nName=x\n", "x"));
}

// A TerminalEmulator category makes a terminal, with or without a trailing ";". A Security
// category or a Passwords keyword makes a password store.
TEST(DesktopEntry, KindsAndWindowNames) {
    const struct {
        const char* text;
        const char* id;
        AppKind kind;
        std::vector<std::string> names;
    } cases[] = {
        {"[Desktop Entry]\nName=Ghostty\nCategories=System;TerminalEmulator;\nExec=ghostty\n", "com.mitchellh.ghostty",
         AppKind::terminal, {"com.mitchellh.ghostty", "ghostty"}},
        {"[Desktop Entry]\nName=Shell\nCategories=GTK;System;TerminalEmulator\nExec=\"/opt/my term/bin/sh-term\" -e\n",
         "my-shell", AppKind::terminal, {"my-shell", "sh-term", "shell"}},
        {"[Desktop Entry]\nName=Vault\nKeywords=Passwords;Logins;\nExec=/usr/bin/flatpak run com.example.Vault\n",
         "com.example.Vault", AppKind::password_store, {"com.example.vault", "vault"}},
        {"[Desktop Entry]\nName=Keys\nCategories=GNOME;Utility;Security;\nExec=seahorse\n", "org.gnome.seahorse.Application",
         AppKind::password_store, {"org.gnome.seahorse.application", "application", "seahorse", "keys"}},
        {"[Desktop Entry]\nName=Text Editor\nCategories=Utility;TextEditor;\nExec=gedit %U\n", "org.gnome.gedit",
         AppKind::ordinary, {"org.gnome.gedit", "gedit", "text editor"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto e = parse_desktop_entry(c.text, c.id);
        ASSERT_TRUE(e);
        EXPECT_EQ(kind_of(*e), c.kind);
        EXPECT_EQ(window_names(*e), c.names);
    }
}

// The user's data directory comes first, then its flatpak exports, the system flatpak exports and
// the system directories. The second argument replaces the home data directory, and the third, a
// colon-separated list, replaces the system ones: its empty entry is dropped and the system
// flatpak path is not listed twice.
TEST(DataDirs, UserFirstThenFlatpakThenSystem) {
    EXPECT_EQ(data_dirs("/home/p", "", ""),
              (std::vector<fs::path>{"/home/p/.local/share", "/home/p/.local/share/flatpak/exports/share",
                                     "/var/lib/flatpak/exports/share", "/usr/local/share", "/usr/share"}));
    EXPECT_EQ(data_dirs("/home/p", "/d", "/a::/var/lib/flatpak/exports/share:/b"),
              (std::vector<fs::path>{"/d", "/d/flatpak/exports/share", "/var/lib/flatpak/exports/share", "/a", "/b"}));
}

// Desktop entries written into a directory of its own for one test.
class CatalogTest : public ::testing::Test {
protected:
    // The directory is named by process id and removed before the test as well as after, so files
    // left by an earlier run are not read.
    void SetUp() override {
        root = fs::temp_directory_path() / ("tarvin-catalog-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }
    // Parent directories are made first so that entries can sit in subdirectories such as
    // applications/kde.
    void write(const fs::path& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }
    fs::path root;
};

// "user" is searched before "sys" and "missing" does not exist. A user entry with Hidden=true
// removes the system entry with the same id instead of standing in for it.
TEST_F(CatalogTest, EarlierDirectoriesWinAndHiddenEntriesDelete) {
    write("user/applications/org.example.Term.desktop", "[Desktop Entry]\nName=Term\nHidden=true\n");
    write("sys/applications/org.example.Term.desktop",
          "[Desktop Entry]\nName=Term\nCategories=TerminalEmulator;\nExec=exterm\n");
    write("sys/applications/kde/shell.desktop", "[Desktop Entry]\nName=Shell\nCategories=Qt;TerminalEmulator;\n");
    write("sys/applications/wallet.desktop", "[Desktop Entry]\nName=Wallet\nGenericName=Password store\nExec=wallet\n");
    write("sys/applications/notes.txt", "[Desktop Entry]\nCategories=TerminalEmulator;\nExec=notes\n");
    const AppCatalog c = AppCatalog::read({root / "user", root / "missing", root / "sys"});
    EXPECT_EQ(c.kind_of_window("exterm"), std::nullopt);  // hidden by the user's entry
    // The entry in applications/kde/shell.desktop gets the id "kde-shell", with its subdirectory
    // joined by a dash.
    EXPECT_EQ(c.kind_of_window("kde-shell"), AppKind::terminal);
    // Wallet is a password store by its GenericName, and the window name "Wallet" matches its
    // lowercased name.
    EXPECT_EQ(c.kind_of_window("Wallet"), AppKind::password_store);
    // notes.txt is not a .desktop file, so its TerminalEmulator category is never read.
    EXPECT_EQ(c.kind_of_window("notes"), std::nullopt);
}

TEST_F(CatalogTest, BlockedAppsByEntryOrNameAndReadAgainAfterAMinute) {
    write("apps/applications/org.example.Safe.desktop",
          "[Desktop Entry]\nName=Safe\nCategories=Utility;Security;\nStartupWMClass=safe-app\n");
    testing::FakeClock clock;
    int reads = 0;
    // The reader counts its calls, so the test can see when the catalog is built again.
    BlockedApps apps([&] { ++reads; return AppCatalog::read({root / "apps"}); }, clock);
    const struct {
        WindowInfo window;
        std::optional<std::string> blocked;
    } cases[] = {
        {{"Safe", "Vault", {"safe-app", "Safe-app"}}, "safe-app"},
        {{"", "", {"org.example.Safe"}}, "org.example.Safe"},
        {{"roxterm", "~", {}}, "roxterm"},
        {{"Firefox", "KeePassXC - Wikipedia", {"Navigator", "firefox"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(apps.blocked(c.window), c.blocked) << c.window.app;
    // Five lookups caused a single read, so the catalog is kept between calls.
    EXPECT_EQ(reads, 1);

    write("apps/applications/newterm.desktop", "[Desktop Entry]\nName=New\nCategories=TerminalEmulator;\n");
    // An entry written after the read is not seen until the fake clock passes BlockedApps::reread,
    // and the next lookup after that reads again.
    EXPECT_EQ(apps.blocked({"", "", {"newterm"}}), std::nullopt);
    clock.sleep(BlockedApps::reread);
    EXPECT_EQ(apps.blocked({"", "", {"newterm"}}), "newterm");
    EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace tarvin::control
