// A cleaned download name is always one usable file name, and the numbered names that
// free_path tries are all different, all usable, and end in the first one that is free.
#include <set>

#include "base/unicode_text.h"
#include "host/core/download_names.h"
#include "tests/fuzz/check.h"

using namespace tarvin;

namespace {
bool usable_name(const std::string& name) {
    const auto chars = decode_utf8(name);
    if (!chars || name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    for (char32_t c : *chars)
        if (c < 0x20 || c == '/' || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes say how many candidates are taken (up to every one of them).
    const int taken = (data[0] << 8 | data[1]) % 1001;
    const std::string name = clean_download_name(fuzz::text_of(data + 2, size - 2));
    fuzz::check(usable_name(name), "the cleaned name is a usable file name");
    fuzz::check(count_scalars(name) <= 120, "at most 120 characters");
    fuzz::check(clean_download_name(name) == name, "cleaning a clean name changes nothing");

    std::set<std::string> tried;
    const auto found = free_path("/d", name, [&](const std::filesystem::path& p) -> Result<bool> {
        fuzz::check(p.parent_path() == "/d", "every candidate is in the folder");
        fuzz::check(usable_name(p.filename()), "every candidate is a usable file name");
        fuzz::check(tried.insert(p.filename()).second, "no candidate is tried twice");
        return static_cast<int>(tried.size()) <= taken;
    });
    fuzz::check(found.ok() == (static_cast<int>(tried.size()) > taken), "a free name is found while one is left");
    if (found) fuzz::check(static_cast<int>(tried.size()) == taken + 1 && tried.contains(found->filename()),
                           "the first free candidate is the answer");
    return 0;
}
