#include "host/core/download_names.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/unicode_text.h"

namespace tarvin {

namespace {
constexpr std::string_view forbidden = "\"*/:<>?\\|";
constexpr std::size_t max_name_chars = 120;
constexpr int max_variant = 999;
const char* const fallback_name = "tarvin";

// Symbolic links count as existing even when they dangle.
bool exists_on_disk(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

std::string clean_download_name(std::string_view wished) {
    std::string kept;
    kept.reserve(wished.size());
    for (char c : wished)
        if (forbidden.find(c) == std::string_view::npos) kept.push_back(c);
    std::string name = utf8_prefix(kept, max_name_chars);
    if (name.empty() || name == "." || name == "..") return fallback_name;
    return name;
}

std::optional<std::filesystem::path> free_path(const std::filesystem::path& folder, std::string_view name,
                                               const PathExists& exists) {
    const auto first = folder / std::string(name);
    if (!exists(first)) return first;
    const auto dot = name.rfind('.');
    const bool has_ext = dot != std::string_view::npos && dot != 0;
    const std::string stem(has_ext ? name.substr(0, dot) : name);
    const std::string ext(has_ext ? name.substr(dot) : std::string_view{});
    for (int n = 2; n <= max_variant; ++n) {
        auto candidate = folder / (stem + " (" + std::to_string(n) + ")" + ext);
        if (!exists(candidate)) return candidate;
    }
    return std::nullopt;
}

Result<std::filesystem::path> save_new_file(const std::filesystem::path& folder, std::string_view name,
                                            std::span<const std::uint8_t> bytes) {
    // A file that appears after the search makes the exclusive open fail; the search then
    // starts again and finds the next free name.
    for (int attempt = 0; attempt <= max_variant; ++attempt) {
        const auto path = free_path(folder, name, exists_on_disk);
        if (!path) return fail("در پوشهٔ دانلودها نام آزادی برای این فایل نماند");
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path->c_str(), "wbx"));
        if (!file) {
            if (errno == EEXIST) continue;
            return fail(std::strerror(errno));
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
        const int write_errno = errno;
        const bool closed = std::fclose(file.release()) == 0;
        if (!written || !closed) {
            std::error_code ec;
            std::filesystem::remove(*path, ec);
            return fail(std::strerror(written ? errno : write_errno));
        }
        return *path;
    }
    return fail("در پوشهٔ دانلودها نام آزادی برای این فایل نماند");
}

}  // namespace tarvin
