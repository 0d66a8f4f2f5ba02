#include "host/core/commands/system_commands.h"

#include "base/base64.h"
#include "host/core/download_names.h"
#include "base/unicode_text.h"

namespace tarvin {

bool allowed_url(const Config& config, std::string_view url) {
    const std::string service = config.base_url + "/";
    constexpr std::string_view settings = "x-apple.systempreferences:com.apple.preference.security";
    return url.starts_with(service) || url.starts_with(settings);
}

Result<Json> open_url(Services& s, const Call& call) {
    const auto& url = call.args.at("url").get_ref<const std::string&>();
    if (!allowed_url(s.config, url)) return fail("آدرس مجاز نیست");
    if (auto r = s.desktop.open_url(url); !r) return fail(r.error());
    return Json(nullptr);
}

Result<Json> save_download(Services& s, const Call& call) {
    const auto& name = call.args.at("name").get_ref<const std::string&>();
    const auto& data = call.args.at("data").get_ref<const std::string&>();
    const std::string cleaned = clean_download_name(name);
    auto bytes = base64_decode(data);
    if (!bytes) return fail(bytes.error());
    auto folder = s.desktop.downloads_folder();
    if (!folder) return fail(folder.error());
    auto saved = save_new_file(*folder, cleaned, *bytes);
    if (!saved) return fail(saved.error());
    (void)s.desktop.reveal(*saved);
    // Paths are bytes on Linux; the page gets valid UTF-8 whatever they hold.
    return Json(to_valid_utf8(saved->string()));
}

Result<Json> relaunch(Services& s, const Call&) {
    s.desktop.relaunch();
    return Json(nullptr);
}

Result<Json> app_version(Services& s, const Call&) { return Json(s.config.version); }

Result<Json> platform_name(Services& s, const Call&) { return Json(s.desktop.platform_name()); }

}  // namespace tarvin
