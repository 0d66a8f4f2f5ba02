#include "host/core/commands/download_commands.h"

#include "base/base64.h"
#include "base/unicode_text.h"
#include "host/core/download_names.h"

namespace tarvin {

namespace {
const std::string& text_arg(const Call& call, const char* name) { return call.args.at(name).get_ref<const std::string&>(); }

// The saved file is shown in the file manager; the page gets its path as valid UTF-8, since
// paths are bytes on Linux.
Json saved(Services& s, const std::filesystem::path& path) {
    (void)s.desktop.reveal(path);
    return Json(to_valid_utf8(path.string()));
}
}  // namespace

Result<Json> save_download(Services& s, const Call& call) {
    const std::string cleaned = clean_download_name(text_arg(call, "name"));
    auto bytes = base64_decode(text_arg(call, "data"));
    if (!bytes) return bytes.failure();
    auto folder = s.desktop.downloads_folder();
    if (!folder) return folder.failure();
    auto path = save_new_file(*folder, cleaned, *bytes);
    if (!path) return path.failure();
    return saved(s, *path);
}

Result<Json> save_download_begin(Services& s, const Call& call) {
    auto folder = s.desktop.downloads_folder();
    if (!folder) return folder.failure();
    auto id = s.state.downloads.begin(*folder, clean_download_name(text_arg(call, "name")));
    if (!id) return id.failure();
    return Json(std::move(*id));
}

// A piece that cannot be read ends the download: what was written is removed.
Result<Json> save_download_append(Services& s, const Call& call) {
    const auto& id = text_arg(call, "id");
    const auto bytes = base64_decode(text_arg(call, "data"));
    const std::string refused = !bytes                                 ? bytes.error()
                                : bytes->size() > max_download_piece ? "تکه‌ی فایل بزرگ‌تر از ۱۶ مگابایت است"
                                                                       : "";
    if (!refused.empty()) {
        s.state.downloads.abort(id);
        return fail(ErrorKind::invalid, refused);
    }
    if (auto r = s.state.downloads.append(id, *bytes); !r) return r.failure();
    return Json(nullptr);
}

Result<Json> save_download_finish(Services& s, const Call& call) {
    auto path = s.state.downloads.finish(text_arg(call, "id"));
    if (!path) return path.failure();
    return saved(s, *path);
}

Result<Json> save_download_abort(Services& s, const Call& call) {
    s.state.downloads.abort(text_arg(call, "id"));
    return Json(nullptr);
}

}  // namespace tarvin
