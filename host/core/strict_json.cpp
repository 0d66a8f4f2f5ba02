#include "host/core/strict_json.h"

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

}  // namespace

Result<Json> parse_strict_json(std::string_view text, std::size_t max_depth) {
    Builder builder(max_depth);
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) return fail(builder.error);
    return std::move(builder.root);
}

}  // namespace tarvin
