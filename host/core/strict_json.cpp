#include "host/core/strict_json.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tarvin {

namespace {

using Json = nlohmann::json;

// SAX events into a value, keeping the containers still open on a stack. A member's slot is
// made when its key arrives, which is where a repeated key is seen.
class Builder {
public:
    explicit Builder(std::size_t max_depth) : max_depth_(max_depth) {}

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(Json::number_integer_t v) { return put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return put(v); }
    // The parser clears its buffer before it reads the next token, so the text can be taken.
    bool string(Json::string_t& v) { return put(std::move(v)); }
    bool binary(Json::binary_t&) { return refuse("binary values are not JSON text"); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& k) {
        auto& members = open_.back()->get_ref<Json::object_t&>();
        const auto [slot, fresh] = members.try_emplace(std::move(k));
        if (!fresh) return refuse("duplicate field `" + slot->first + "`");
        member_ = &slot->second;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        return refuse(e.what());
    }

    Json root;
    std::string error;

private:
    // Where the next value goes: the root, the member whose key came last, or the open array's end.
    Json& slot() {
        if (open_.empty()) return root;
        if (open_.back()->is_array()) return open_.back()->get_ref<Json::array_t&>().emplace_back();
        return *member_;
    }

    template <class V>
    bool put(V&& v) {
        slot() = Json(std::forward<V>(v));
        return true;
    }

    bool open(Json container) {
        if (open_.size() >= max_depth_)
            return refuse("nested deeper than " + std::to_string(max_depth_) + " levels");
        Json& s = slot();
        s = std::move(container);
        open_.push_back(&s);
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    bool refuse(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    std::size_t max_depth_;
    std::vector<Json*> open_;  // elements of open arrays stay put: nothing is added to an array while a child is open
    Json* member_ = nullptr;
};

std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return std::nullopt;
    unsigned v = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') v = v * 16 + static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') v = v * 16 + static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') v = v * 16 + static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
    }
    return v;
}

bool high_surrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool low_surrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The text with each escape of a lone surrogate written as \uFFFD, the same length, so that
// the parser's positions still fit the page's text; nothing when there is none. A backslash
// is valid JSON only inside a string, where it starts an escape, so escapes are found without
// following the strings: an escaped backslash is stepped over whole.
std::optional<std::string> mend_lone_surrogates(std::string_view text) {
    std::optional<std::string> mended;
    std::size_t i = 0;
    while (true) {
        const void* found = i < text.size() ? std::memchr(text.data() + i, '\\', text.size() - i) : nullptr;
        if (!found) return mended;
        i = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        const auto unit = i + 1 < text.size() && text[i + 1] == 'u' ? hex4(text, i + 2) : std::nullopt;
        if (!unit) {
            i += 2;
            continue;
        }
        if (high_surrogate(*unit) && i + 8 <= text.size() && text.substr(i + 6, 2) == "\\u") {
            if (const auto next = hex4(text, i + 8); next && low_surrogate(*next)) {
                i += 12;
                continue;
            }
        }
        if (high_surrogate(*unit) || low_surrogate(*unit)) {
            if (!mended) mended.emplace(text);
            mended->replace(i + 2, 4, "FFFD");
        }
        i += 6;
    }
}

}  // namespace

Result<Json> parse_strict_json(std::string_view text, std::size_t max_depth) {
    if (text.find('\0') != std::string_view::npos) return fail(ErrorKind::invalid, "a NUL byte is not JSON text");
    if (text.starts_with("\xEF\xBB\xBF")) return fail(ErrorKind::invalid, "a byte-order mark is not JSON text");
    const auto mended = mend_lone_surrogates(text);
    const std::string_view source = mended ? std::string_view(*mended) : text;
    Builder builder(max_depth);
    if (!Json::sax_parse(source.begin(), source.end(), &builder)) return fail(ErrorKind::invalid, builder.error);
    return std::move(builder.root);
}

}  // namespace tarvin
