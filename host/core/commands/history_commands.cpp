#include "host/core/commands/history_commands.h"

#include <algorithm>
#include <chrono>

#include "base/unicode_text.h"
#include "host/core/download_names.h"
#include "host/core/history/history_export.h"
#include "host/core/history/page_history.h"

namespace tarvin {

namespace {

constexpr std::string_view imported_flag = "imported-local-list";
constexpr std::size_t search_limit = 50;
constexpr std::size_t title_limit = 200;
// The most a page may ask for at once: the bridge carries every answer whole.
constexpr int list_page_most = 1000;
constexpr int message_page_most = 1000;

const std::string& arg_text(const Call& call, const char* name) {
    return call.args.at(name).get_ref<const std::string&>();
}

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Result<HistoryStore*> store_of(Services& s) {
    if (!s.history)
        return fail(ErrorKind::unavailable, "تاریخچه‌ی گفتگوها در دسترس نیست؛ گفتگوها فقط تا بستن برنامه می‌مانند.");
    return s.history;
}

Result<Json> done(Result<void> r) {
    if (!r) return r.failure();
    return Json(nullptr);
}

// Runs `write` on the store, answering null or the store's error.
template <class Write>
Result<Json> write_with(Services& s, Write write) {
    auto store = store_of(s);
    if (!store) return store.failure();
    return done(write(**store));
}

Result<std::vector<StoredConversation>> gather(HistoryStore& store, std::string_view only) {
    std::vector<Conversation> convs;
    if (only.empty()) {
        auto list = store.list("", 0);
        if (!list) return list.failure();
        convs = std::move(list->conversations);
    } else {
        auto found = store.find(only);
        if (!found) return found.failure();
        if (!*found) return fail(ErrorKind::invalid, "گفتگو پیدا نشد");
        convs.push_back(std::move(**found));
    }
    std::vector<StoredConversation> out;
    for (auto& c : convs) {
        auto messages = store.messages(c.id, {});
        if (!messages) return messages.failure();
        out.push_back({std::move(c), std::move(messages->messages)});
    }
    return out;
}

// A count from the page: at least one, at most `most`.
std::size_t page_size(const Call& call, int most) {
    return std::size_t(std::clamp(call.args.at("limit").get<int>(), 1, most));
}

}  // namespace

// `after` is the `next` of the page before ("" for the first); `next` is null after the last.
Result<Json> history_list(Services& s, const Call& call) {
    auto store = store_of(s);
    if (!store) return store.failure();
    auto page = (*store)->list(arg_text(call, "after"), page_size(call, list_page_most));
    if (!page) return page.failure();
    auto imported = (*store)->has_flag(imported_flag);
    if (!imported) return imported.failure();
    Json convs = Json::array();
    for (const auto& c : page->conversations) convs.push_back(conversation_to_page(c));
    const auto notice = (*store)->take_notice();
    return Json{{"convs", std::move(convs)},
                {"next", page->next.empty() ? Json(nullptr) : Json(page->next)},
                {"imported", *imported},
                {"notice", notice ? Json(*notice) : Json(nullptr)}};
}

// The conversation (null when it is not there) and the last `limit` of its messages before
// `before` ("" for its end), or with `from` every one from that message on; `earlier` says
// whether stored ones come before them.
Result<Json> history_open(Services& s, const Call& call) {
    auto store = store_of(s);
    if (!store) return store.failure();
    const auto& id = arg_text(call, "id");
    auto conv = (*store)->find(id);
    if (!conv) return conv.failure();
    if (!*conv) return Json{{"conv", nullptr}, {"messages", Json::array()}, {"earlier", false}};
    auto page = (*store)->messages(
        id, {arg_text(call, "before"), arg_text(call, "from"), page_size(call, message_page_most)});
    if (!page) return page.failure();
    Json messages = Json::array();
    for (const auto& m : page->messages) messages.push_back(message_to_page(m));
    return Json{{"conv", conversation_to_page(**conv)}, {"messages", std::move(messages)}, {"earlier", page->earlier}};
}

// `conv` is {id, title, model}: the conversation is made with the first message appended to it.
Result<Json> history_append(Services& s, const Call& call) {
    const Json& conv = call.args.at("conv");
    const std::string id = conv.is_object() ? json_text(conv, "id") : "";
    if (id.empty()) return fail(ErrorKind::invalid, "گفتگو شکل درستی ندارد");
    const auto now = now_ms();
    const Conversation c{id, utf8_prefix(json_text(conv, "title"), title_limit), json_text(conv, "model"), false, now, now};
    auto message = message_from_page(call.args.at("message"), id, 0, now);
    if (!message) return message.failure();
    return write_with(s, [&](HistoryStore& store) { return store.append(c, *message); });
}

Result<Json> history_update(Services& s, const Call& call) {
    auto message = message_from_page(call.args.at("message"), arg_text(call, "conv"), 0, now_ms());
    if (!message) return message.failure();
    return write_with(s, [&](HistoryStore& store) { return store.update(*message); });
}

Result<Json> history_remove(Services& s, const Call& call) {
    return write_with(s, [&](HistoryStore& store) { return store.remove(arg_text(call, "id")); });
}

// A title of white space only keeps the one there was.
Result<Json> history_rename(Services& s, const Call& call) {
    const auto read = decode_utf8(arg_text(call, "title"));
    const std::string title = read ? utf8_prefix(encode_utf8(trim_white_space(*read)), title_limit) : "";
    if (title.empty()) return fail(ErrorKind::invalid, "نام گفتگو خالی است");
    return write_with(s, [&](HistoryStore& store) { return store.rename(arg_text(call, "id"), title); });
}

Result<Json> history_pin(Services& s, const Call& call) {
    return write_with(s, [&](HistoryStore& store) { return store.pin(arg_text(call, "id"), call.args.at("on").get<bool>()); });
}

Result<Json> history_delete(Services& s, const Call& call) {
    return write_with(s, [&](HistoryStore& store) { return store.set_deleted(arg_text(call, "id"), true); });
}

Result<Json> history_restore(Services& s, const Call& call) {
    return write_with(s, [&](HistoryStore& store) { return store.set_deleted(arg_text(call, "id"), false); });
}

Result<Json> history_search(Services& s, const Call& call) {
    auto store = store_of(s);
    if (!store) return store.failure();
    auto hits = (*store)->search(arg_text(call, "query"), search_limit);
    if (!hits) return hits.failure();
    Json out = Json::array();
    for (const auto& h : *hits)
        out.push_back({{"conv", h.conversation}, {"title", h.title}, {"message", h.message}, {"snippet", h.snippet}});
    return out;
}

// `id` names one conversation, or is empty for all; `format` is markdown or json. The file goes
// into Downloads under a free name and is shown in the file manager.
Result<Json> history_export(Services& s, const Call& call) {
    const auto& format = arg_text(call, "format");
    if (format != "markdown" && format != "json") return fail(ErrorKind::invalid, "قالب خروجی ناشناخته است");
    auto store = store_of(s);
    if (!store) return store.failure();
    const auto& id = arg_text(call, "id");
    auto convs = gather(**store, id);
    if (!convs) return convs.failure();
    const bool markdown = format == "markdown";
    const std::string body = markdown ? export_markdown(*convs) : export_json(*convs);
    auto folder = s.desktop.downloads_folder();
    if (!folder) return folder.failure();
    const auto name = clean_download_name(export_name(*convs, id.empty(), markdown ? "md" : "json"));
    auto path = save_new_file(*folder, name, std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    if (!path) return path.failure();
    (void)s.desktop.reveal(*path);
    return Json(to_valid_utf8(path->string()));
}

// The local-storage list, read once: after the first import it is left alone.
Result<Json> history_import(Services& s, const Call& call) {
    auto store = store_of(s);
    if (!store) return store.failure();
    auto imported = (*store)->has_flag(imported_flag);
    if (!imported) return imported.failure();
    if (*imported) return Json{{"imported", 0}};
    auto added = (*store)->import(conversations_from_page(call.args.at("convs"), now_ms()), imported_flag);
    if (!added) return added.failure();
    return Json{{"imported", *added}};
}

}  // namespace tarvin
