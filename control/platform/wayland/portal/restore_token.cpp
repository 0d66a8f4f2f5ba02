/*
 * Keeps the portal's restore token as one line of a file under the user's state folder. Loading
 * yields that first line, or nothing when the file is missing or the line is empty; saving
 * replaces the file's contents with the token.
 */
#include "control/platform/wayland/portal/restore_token.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tarvin::control::portal {

namespace {
std::filesystem::path token_file() {
    return std::filesystem::path(g_get_user_state_dir()) / "tarvin" / "remote-desktop-token";
}
}  // namespace

std::optional<std::string> load_restore_token() {
    std::ifstream in(token_file());
    std::string token;
    if (!in || !std::getline(in, token) || token.empty()) return std::nullopt;
    return token;
}

void save_restore_token(const std::string& token) {
    const auto path = token_file();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // A newly created file gets mode 0600, so only its owner can read it, and truncation drops any
    // older token; errors from making the folder, opening or writing are ignored.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string line = token + "\n";
    [[maybe_unused]] const auto written = write(fd, line.data(), line.size());
    close(fd);
}

}  // namespace tarvin::control::portal
