/*
 * Commands that open URLs, relaunch the application, and answer the version and platform name.
 * open_url takes only the service's prefix or one settings link, while open_link takes any link
 * web_link approves; both hand the URL to the desktop.
 */
#include "host/core/commands/system_commands.h"

namespace tarvin {

bool allowed_url(const Config& config, std::string_view url) {
    // The trailing slash keeps a longer host that merely begins with the base URL from matching.
    const std::string service = config.base_url + "/";
    constexpr std::string_view settings = "x-apple.systempreferences:com.apple.preference.security";
    return url.starts_with(service) || url.starts_with(settings);
}

Result<Json> open_url(Services& s, const Call& call) {
    const auto& url = call.args.at("url").get_ref<const std::string&>();
    if (!allowed_url(s.config, url)) return fail(ErrorKind::refused, "آدرس مجاز نیست");
    if (auto r = s.desktop.open_url(url); !r) return r.failure();
    return Json(nullptr);
}

bool web_link(std::string_view url) {
    if (url.size() > 2048) return false;
    for (const unsigned char c : url) {
        // Spaces and every control byte, DEL included, reject the link; bytes above 0x7f, as in
        // UTF-8 text, pass.
        if (c <= 0x20 || c == 0x7f) return false;
    }
    const auto lower = [](std::string_view s) {
        std::string out(s);
        for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return out;
    };
    std::string_view rest;
    if (const auto head = lower(url.substr(0, 8)); head == "https://") {
        rest = url.substr(8);
    } else if (head.starts_with("http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    const auto authority = rest.substr(0, rest.find_first_of("/?#"));
    // user:password@host hides the real host from the person reading the link.
    return !authority.empty() && authority.find('@') == std::string_view::npos && authority.front() != ':';
}

Result<Json> open_link(Services& s, const Call& call) {
    const auto& url = call.args.at("url").get_ref<const std::string&>();
    if (!web_link(url)) return fail(ErrorKind::refused, "آدرس مجاز نیست");
    if (auto r = s.desktop.open_url(url); !r) return r.failure();
    return Json(nullptr);
}

Result<Json> relaunch(Services& s, const Call&) {
    s.desktop.relaunch();
    return Json(nullptr);
}

Result<Json> app_version(Services& s, const Call&) { return Json(s.config.version); }

Result<Json> platform_name(Services& s, const Call&) { return Json(s.desktop.platform_name()); }

}  // namespace tarvin
