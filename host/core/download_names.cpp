#include "host/core/download_names.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "base/unicode_text.h"

namespace tarvin {

namespace {
constexpr std::u32string_view forbidden = U"\"*/:<>?\\|";
constexpr std::size_t max_name_chars = 120;
constexpr std::size_t max_name_bytes = 255;  // the longest name the file systems take
constexpr int max_variant = 999;
const char* const fallback_name = "tarvin";
const char* const no_free_name = "در پوشهٔ دانلودها نام آزادی برای این فایل نماند";
const char* const unchecked_name = "نمی‌توان دید که این نام در پوشهٔ دانلودها آزاد است یا نه: ";

bool dropped(char32_t c) {
    return c < 0x20 || forbidden.find(c) != std::u32string_view::npos || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// "stem (n).ext" within the byte limit: the stem gives way first, then the extension's end.
std::string numbered(std::string_view stem, int n, std::string_view ext) {
    const std::string number = " (" + std::to_string(n) + ")";
    const std::size_t room = max_name_bytes - number.size();
    const auto ext_kept = utf8_prefix_bytes(ext, room);
    const auto stem_kept = utf8_prefix_bytes(stem, room - ext_kept.size());
    return std::string(stem_kept) + number + std::string(ext_kept);
}

// Symbolic links count as existing even when they dangle.
Result<bool> exists_on_disk(const std::filesystem::path& p) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(p, ec);
    if (status.type() == std::filesystem::file_type::not_found) return false;
    if (ec) return fail(ErrorKind::unavailable, ec.message());
    return true;
}
}  // namespace

std::string clean_download_name(std::string_view wished) {
    const auto scalars = decode_utf8(to_valid_utf8(wished));
    std::u32string kept;
    for (char32_t c : *scalars) {
        if (kept.size() == max_name_chars) break;
        if (!dropped(c)) kept.push_back(c);
    }
    std::string name(utf8_prefix_bytes(encode_utf8(kept), max_name_bytes));
    if (name.empty() || name == "." || name == "..") return fallback_name;
    return name;
}

Result<std::filesystem::path> free_path(const std::filesystem::path& folder, std::string_view name,
                                        const PathExists& exists) {
    const auto dot = name.rfind('.');
    const bool has_ext = dot != std::string_view::npos && dot != 0;
    const auto stem = has_ext ? name.substr(0, dot) : name;
    const auto ext = has_ext ? name.substr(dot) : std::string_view{};
    // A name at the byte limit that already ends in " (n)" comes back as its own n-th variant
    // once the stem is shortened for the number: each file name is asked about once.
    std::set<std::string> tried;
    for (int n = 1; n <= max_variant; ++n) {
        auto file_name = n == 1 ? std::string(name) : numbered(stem, n, ext);
        if (!tried.insert(file_name).second) continue;
        auto candidate = folder / file_name;
        const auto taken = exists(candidate);
        if (!taken) return fail(ErrorKind::unavailable, unchecked_name + taken.error());
        if (!*taken) return candidate;
    }
    return fail(ErrorKind::unavailable, no_free_name);
}

Result<NewFile> create_new_file(const std::filesystem::path& folder, std::string_view name) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) return fail(ErrorKind::unavailable, made.message());
    // A file that appears after the search makes the exclusive open fail; the search then
    // starts again and finds the next free name.
    for (int attempt = 0; attempt <= max_variant; ++attempt) {
        auto path = free_path(folder, name, exists_on_disk);
        if (!path) return path.failure();
        FilePtr file(std::fopen(path->c_str(), "wbx"));
        if (!file) {
            if (errno == EEXIST) continue;
            return fail(ErrorKind::unavailable, std::strerror(errno));
        }
        return NewFile{std::move(*path), std::move(file)};
    }
    return fail(ErrorKind::unavailable, no_free_name);
}

Result<void> close_written_file(NewFile file, bool written) {
    const int write_errno = errno;
    const bool closed = std::fclose(file.file.release()) == 0;
    if (written && closed) return {};
    const int why = written ? errno : write_errno;
    std::error_code ec;
    std::filesystem::remove(file.path, ec);
    return fail(ErrorKind::unavailable, std::strerror(why));
}

Result<std::filesystem::path> save_new_file(const std::filesystem::path& folder, std::string_view name,
                                            std::span<const std::uint8_t> bytes) {
    auto made = create_new_file(folder, name);
    if (!made) return made.failure();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), made->file.get()) == bytes.size();
    auto path = made->path;
    if (auto closed = close_written_file(std::move(*made), written); !closed) return closed.failure();
    return path;
}

}  // namespace tarvin
