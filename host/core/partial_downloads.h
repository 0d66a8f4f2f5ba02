#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "host/core/download_names.h"

namespace tarvin {

// Downloads saved in pieces, for media too large for one bridge message. Each is a new file
// in the folder from its start (the same free-name rule as a whole save, so the name is held
// while it grows) and is removed unless it is finished: when a piece cannot be written, when
// the page gives it up, and for those still open when this ends (the app quits).
class PartialDownloads {
public:
    static constexpr std::size_t max_open = 4;

    PartialDownloads() = default;
    ~PartialDownloads();
    PartialDownloads(const PartialDownloads&) = delete;
    PartialDownloads& operator=(const PartialDownloads&) = delete;

    // Answers the id its pieces name.
    Result<std::string> begin(const std::filesystem::path& folder, std::string_view name);
    // Pieces are written in the order their calls come; the page waits for each answer.
    Result<void> append(std::string_view id, std::span<const std::uint8_t> piece);
    // Answers the path written.
    Result<std::filesystem::path> finish(std::string_view id);
    void abort(std::string_view id);

private:
    std::mutex mutex_;
    std::map<std::string, NewFile, std::less<>> open_;
    std::uint64_t made_ = 0;
};

}  // namespace tarvin
