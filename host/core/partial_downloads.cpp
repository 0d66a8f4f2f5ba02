/*
 * Keeps the files of downloads being saved in pieces in a map from a counter-made id to an open
 * NewFile, all under one mutex. begin makes the file and answers its id; append writes each piece,
 * and on a short write closes it through close_written_file with false and drops the id; finish
 * drops the id and closes with true; abort and the destructor remove whatever is still open.
 */
#include "host/core/partial_downloads.h"

#include <cstdio>

namespace tarvin {

namespace {
const char* const not_open = "این ذخیره دیگر در جریان نیست";
const char* const too_many = "ذخیره‌های نیمه‌تمام بیش از اندازه است";

// The error_code overload of remove does not throw, so a failed removal is ignored here.
void remove_unfinished(NewFile& file) {
    file.file.reset();
    std::error_code ec;
    std::filesystem::remove(file.path, ec);
}
}  // namespace

PartialDownloads::~PartialDownloads() {
    for (auto& [id, file] : open_) remove_unfinished(file);
}

Result<std::string> PartialDownloads::begin(const std::filesystem::path& folder, std::string_view name) {
    std::lock_guard lock(mutex_);
    // A fifth concurrent save is refused before any file is made.
    if (open_.size() >= max_open) return fail(ErrorKind::refused, too_many);
    auto made = create_new_file(folder, name);
    if (!made) return made.failure();
    // Ids come from the incremented counter, so the first is "1" and an id is not handed out again
    // while this object lives.
    std::string id = std::to_string(++made_);
    open_.emplace(id, std::move(*made));
    return id;
}

Result<void> PartialDownloads::append(std::string_view id, std::span<const std::uint8_t> piece) {
    std::lock_guard lock(mutex_);
    const auto it = open_.find(id);
    if (it == open_.end()) return fail(ErrorKind::invalid, not_open);
    // A short write ends the save, so every later piece with this id gets the not-open error.
    if (std::fwrite(piece.data(), 1, piece.size(), it->second.file.get()) == piece.size()) return {};
    auto failed = close_written_file(std::move(it->second), false);
    open_.erase(it);
    return failed;
}

Result<std::filesystem::path> PartialDownloads::finish(std::string_view id) {
    std::lock_guard lock(mutex_);
    const auto it = open_.find(id);
    if (it == open_.end()) return fail(ErrorKind::invalid, not_open);
    // The entry is erased before closing, so the id is gone even when closing fails.
    NewFile file = std::move(it->second);
    open_.erase(it);
    auto path = file.path;
    if (auto closed = close_written_file(std::move(file), true); !closed) return closed.failure();
    return path;
}

void PartialDownloads::abort(std::string_view id) {
    std::lock_guard lock(mutex_);
    const auto it = open_.find(id);
    if (it == open_.end()) return;
    remove_unfinished(it->second);
    open_.erase(it);
}

}  // namespace tarvin
