#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tarvin {

// The secret store's one item: the account key.
class KeyStore {
public:
    virtual ~KeyStore() = default;
    virtual std::optional<std::string> get() = 0;
    virtual Result<void> set(std::string_view key) = 0;
    virtual void clear() = 0;
};

// Small services of the desktop the host lives on.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual Result<void> open_url(std::string_view url) = 0;
    virtual Result<std::filesystem::path> downloads_folder() = 0;
    // Shows the file selected in the file manager; failures are the caller's to ignore.
    virtual Result<void> reveal(const std::filesystem::path& file) = 0;
    // Ends this process and starts a new copy of the application.
    virtual void relaunch() = 0;
    virtual std::string platform_name() const = 0;
};

}  // namespace tarvin
