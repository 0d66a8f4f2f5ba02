#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tarvin {

// Drops the characters that may not appear in a saved file's name and keeps the first 120
// characters; an empty result, "." or ".." becomes "tarvin".
std::string clean_download_name(std::string_view wished);

// Where a file of this name can go without replacing another: the name itself, else
// "stem (n).ext" for n = 2..999. Nothing when every one of them exists.
using PathExists = std::function<bool(const std::filesystem::path&)>;
std::optional<std::filesystem::path> free_path(const std::filesystem::path& folder, std::string_view name,
                                               const PathExists& exists);

// Writes the bytes to a new file in the folder, never replacing one that exists, even one
// that appears between the search and the write. Answers the path written.
Result<std::filesystem::path> save_new_file(const std::filesystem::path& folder, std::string_view name,
                                            std::span<const std::uint8_t> bytes);

}  // namespace tarvin
