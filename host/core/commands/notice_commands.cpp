/*
 * Checks a notice request from the page and passes it to the notifier: the kind must be one of the
 * listed names, the target a plain id, and the title and body are trimmed and shortened; a title
 * that ends up empty is refused.
 */
#include "host/core/commands/notice_commands.h"

#include <algorithm>
#include <array>

#include "base/unicode_text.h"
#include "host/core/notifier.h"

namespace tarvin {

namespace {
constexpr std::array<std::string_view, 4> kinds = {"chat", "image", "video", "task"};
constexpr std::size_t target_max = 128;

// Conversation and job ids: they travel in the activation's target and back into the page.
bool plain_id(std::string_view id) {
    // Only ASCII letters, digits, '_', '-' and '.' are accepted, in 1 to 128 bytes; "chat-42"
    // passes, while "a/b" and an empty id fail.
    return !id.empty() && id.size() <= target_max && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

std::string cut(std::string_view text, std::size_t max) {
    // Text that is not valid UTF-8 becomes empty here, so such a title is refused by notify.
    const std::string trimmed = encode_utf8(trim_white_space(decode_utf8(text).value_or(U"")));
    if (count_scalars(trimmed) <= max) return trimmed;
    // Lengths count scalars, not bytes: with max 80, a 100-character title keeps 79 characters
    // plus the ellipsis, 80 in all.
    return utf8_prefix(trimmed, max - 1) + "…";
}
}  // namespace

Result<Json> notify(Services& s, const Call& call) {
    const auto& kind = call.args.at("kind").get_ref<const std::string&>();
    const auto& target = call.args.at("target").get_ref<const std::string&>();
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        return fail(ErrorKind::invalid, "unknown notice kind");
    if (!plain_id(target)) return fail(ErrorKind::invalid, "invalid notice target");
    Notice notice{kind, target, cut(call.args.at("title").get_ref<const std::string&>(), notice_title_max),
                  cut(call.args.at("body").get_ref<const std::string&>(), notice_body_max)};
    if (notice.title.empty()) return fail(ErrorKind::invalid, "a notice needs a title");
    if (!s.notifier) return fail(ErrorKind::unavailable, "no notification service");
    if (auto sent = s.notifier->send(notice); !sent) return sent.failure();
    return Json(nullptr);
}

}  // namespace tarvin
