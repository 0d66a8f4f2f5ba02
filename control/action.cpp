#include "control/action.h"

#include <array>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

namespace tarvin::control {

namespace {

using Json = nlohmann::json;
using Type = Action::Type;

enum class Want { i32, text, number };

struct Member {
    std::string_view name;
    Want want;
};

struct Kind {
    std::string_view name;
    Type type;
    std::vector<Member> members;
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> table = {
        {"click", Type::click, {{"x", Want::i32}, {"y", Want::i32}}},
        {"double_click", Type::double_click, {{"x", Want::i32}, {"y", Want::i32}}},
        {"right_click", Type::right_click, {{"x", Want::i32}, {"y", Want::i32}}},
        {"move", Type::move, {{"x", Want::i32}, {"y", Want::i32}}},
        {"drag", Type::drag, {{"x", Want::i32}, {"y", Want::i32}, {"x2", Want::i32}, {"y2", Want::i32}}},
        {"type", Type::type, {{"text", Want::text}}},
        {"key", Type::key, {{"keys", Want::text}}},
        {"scroll",
         Type::scroll,
         {{"x", Want::i32}, {"y", Want::i32}, {"direction", Want::text}, {"amount", Want::i32}}},
        {"wait", Type::wait, {{"seconds", Want::number}}},
    };
    return table;
}

std::string expected_kinds() {
    std::string s;
    for (const Kind& k : kinds()) s += (s.empty() ? "`" : ", `") + std::string(k.name) + "`";
    return s;
}

// How a value is named in a message, such as "floating point `1.5`".
std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "boolean `" + v.dump() + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
        case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
        case Json::value_t::string: return "string " + v.dump();
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

std::string in_field(std::string_view field) { return " for field `" + std::string(field) + "`"; }

Result<std::int32_t> read_i32(const Json& v, std::string_view field) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
            return fail(ErrorKind::invalid, "invalid value: " + describe(v) + ", expected i32" + in_field(field));
        return static_cast<std::int32_t>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < lo || i > hi)
            return fail(ErrorKind::invalid, "invalid value: " + describe(v) + ", expected i32" + in_field(field));
        return static_cast<std::int32_t>(i);
    }
    return fail(ErrorKind::invalid, "invalid type: " + describe(v) + ", expected i32" + in_field(field));
}

Result<void> read_member(const Json& object, const Member& m, Action& a) {
    const auto it = object.find(std::string(m.name));
    if (it == object.end()) return fail(ErrorKind::invalid, "missing field `" + std::string(m.name) + "`");
    const Json& v = *it;
    switch (m.want) {
        case Want::text: {
            if (!v.is_string())
                return fail(ErrorKind::invalid,
                            "invalid type: " + describe(v) + ", expected a string" + in_field(m.name));
            a.text = v.get<std::string>();
            return {};
        }
        case Want::number: {
            if (!v.is_number())
                return fail(ErrorKind::invalid, "invalid type: " + describe(v) + ", expected f64" + in_field(m.name));
            a.seconds = v.get<double>();
            return {};
        }
        case Want::i32: {
            auto i = read_i32(v, m.name);
            if (!i) return i.failure();
            if (m.name == "x") a.x = *i;
            else if (m.name == "y") a.y = *i;
            else if (m.name == "x2") a.x2 = *i;
            else if (m.name == "y2") a.y2 = *i;
            else a.amount = *i;
            return {};
        }
    }
    return {};
}

Result<Action> decode(const Json& value, const std::set<std::string>& duplicated) {
    if (!value.is_object())
        return fail(ErrorKind::invalid, "invalid type: " + describe(value) + ", expected an action object");
    const auto type = value.find("type");
    if (type == value.end()) return fail(ErrorKind::invalid, "missing field `type`");
    if (!type->is_string())
        return fail(ErrorKind::invalid, "invalid type: " + describe(*type) + ", expected a string" + in_field("type"));
    if (duplicated.contains("type")) return fail(ErrorKind::invalid, "duplicate field `type`");
    const std::string& name = type->get_ref<const std::string&>();
    for (const Kind& kind : kinds()) {
        if (kind.name != name) continue;
        Action a;
        a.type = kind.type;
        for (const Member& m : kind.members) {
            if (duplicated.contains(std::string(m.name)))
                return fail(ErrorKind::invalid, "duplicate field `" + std::string(m.name) + "`");
            if (auto read = read_member(value, m, a); !read) return read.failure();
        }
        if (const auto target = value.find("target"); target != value.end() && target->is_string())
            a.target = target->get<std::string>();
        return a;
    }
    return fail(ErrorKind::invalid, "unknown variant `" + name + "`, expected one of " + expected_kinds());
}

}  // namespace

Result<Action> decode_action(const Json& value) { return decode(value, {}); }

Result<Action> decode_action(std::string_view json_text) {
    // The parser keeps the last of two equal keys, so the top level's keys are counted as
    // they are read.
    std::set<std::string> seen, duplicated;
    const Json::parser_callback_t note_keys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (!seen.insert(key).second) duplicated.insert(key);
        }
        return true;
    };
    Json value;
    try {
        value = Json::parse(json_text.begin(), json_text.end(), note_keys);
    } catch (const Json::exception& e) {
        return fail(ErrorKind::invalid, e.what());
    }
    return decode(value, duplicated);
}

}  // namespace tarvin::control
