#include "host/core/commands/system_commands.h"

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

Result<Json> relaunch(Services& s, const Call&) {
    s.desktop.relaunch();
    return Json(nullptr);
}

Result<Json> app_version(Services& s, const Call&) { return Json(s.config.version); }

Result<Json> platform_name(Services& s, const Call&) { return Json(s.desktop.platform_name()); }

}  // namespace tarvin
