#pragma once
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tarvin {

// Drops the characters that may not appear in a saved file's name (the nine that file
// managers refuse, the C0 controls NUL included, and the bidirectional controls that would
// disguise the name's extension), keeps the first 120 characters and at most 255 bytes of
// them without splitting a character; an empty result, "." or ".." becomes "tarvin".
std::string clean_download_name(std::string_view wished);

// Whether something exists at a path: yes, no, or the file system's error when it cannot tell.
using PathExists = std::function<Result<bool>(const std::filesystem::path&)>;

// Where a file of this name can go without replacing another: the name itself, else
// "stem (n).ext" for n = 2..999, the stem shortened where the number would make the name
// longer than 255 bytes. Fails in Persian when every one of them exists, and with the file
// system's error when a candidate cannot be checked.
Result<std::filesystem::path> free_path(const std::filesystem::path& folder, std::string_view name,
                                        const PathExists& exists);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct NewFile {
    std::filesystem::path path;
    FilePtr file;
};

// Makes a new file in the folder, which is created when it is missing, under the first free
// name as free_path finds it, never replacing a file that exists, even one that appears
// between the search and the open. Answers it opened for writing.
Result<NewFile> create_new_file(const std::filesystem::path& folder, std::string_view name);

// Closes a file written whole, removing it when a write or the close failed (`written` says
// whether every write went through); the error then tells why.
Result<void> close_written_file(NewFile file, bool written);

// Writes the bytes to a new file in the folder, which is created when it is missing, never
// replacing a file that exists, even one that appears between the search and the write.
// Answers the path written.
Result<std::filesystem::path> save_new_file(const std::filesystem::path& folder, std::string_view name,
                                            std::span<const std::uint8_t> bytes);

}  // namespace tarvin
