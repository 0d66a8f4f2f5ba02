#include "host/core/commands/key_commands.h"

#include "host/core/account_key.h"

namespace tarvin {

Result<Json> key_get(Services& s, const Call&) {
    auto key = s.keys.get();
    // A stored value of the wrong form is not handed to the page (it would go out as the bearer
    // key); the item itself is left alone.
    if (!key || !valid_key(*key, s.config.key_prefixes)) return Json(nullptr);
    return Json(std::move(*key));
}

Result<Json> key_set(Services& s, const Call& call) {
    const auto& key = call.args.at("key").get_ref<const std::string&>();
    if (!valid_key(key, s.config.key_prefixes)) return fail(ErrorKind::invalid, "کلید نامعتبر است");
    if (auto r = s.keys.set(key); !r) return r.failure();
    return Json(nullptr);
}

Result<Json> key_clear(Services& s, const Call&) {
    s.keys.clear();
    return Json(nullptr);
}

}  // namespace tarvin
