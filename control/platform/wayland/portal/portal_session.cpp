#include "control/platform/wayland/portal/portal_session.h"

#include <gio/gunixfdlist.h>

#include <algorithm>

#include "control/platform/wayland/portal/restore_token.h"

namespace tarvin::control::portal {

namespace {

constexpr const char* portal_bus = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* remote_desktop = "org.freedesktop.portal.RemoteDesktop";
constexpr const char* screen_cast = "org.freedesktop.portal.ScreenCast";
constexpr int call_timeout_ms = 5000;
// The person may take a while to answer the dialog.
constexpr std::chrono::seconds dialog_time{600};
constexpr std::chrono::seconds quick_time{30};

// Device and source bits of the portal.
constexpr std::uint32_t keyboard = 1, pointer = 2;
constexpr std::uint32_t monitor_source = 1;
constexpr std::uint32_t cursor_embedded = 2, cursor_metadata = 4;
constexpr std::uint32_t persist_until_revoked = 2;

std::string error_text(GError* e, const char* fallback) {
    if (!e) return fallback;
    // "GDBus.Error:name: text": keep the text.
    if (GCharPtr(g_dbus_error_get_remote_error(e))) g_dbus_error_strip_remote_error(e);
    return e->message;
}

std::optional<std::uint32_t> uint_property(GDBusConnection* bus, const char* iface, const char* name) {
    GError* raw = nullptr;
    auto r = VariantPtr::adopt(g_dbus_connection_call_sync(bus, portal_bus, portal_path, "org.freedesktop.DBus.Properties", "Get",
                                             g_variant_new("(ss)", iface, name), G_VARIANT_TYPE("(v)"),
                                             G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &raw));
    ErrorPtr error(raw);
    if (!r) return std::nullopt;
    GVariant* inner = nullptr;
    g_variant_get(r.get(), "(v)", &inner);
    auto v = VariantPtr::adopt(inner);
    if (!g_variant_is_of_type(v.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
    return g_variant_get_uint32(v.get());
}

struct Response {
    bool done = false;
    std::uint32_t code = 2;
    VariantPtr results;
};

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                 gpointer data) {
    auto* r = static_cast<Response*>(data);
    GVariant* results = nullptr;
    g_variant_get(params, "(u@a{sv})", &r->code, &results);
    r->results = VariantPtr::adopt(results);
    r->done = true;
}

gboolean on_deadline(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

}  // namespace

Result<std::unique_ptr<PortalSession>> PortalSession::connect() {
    GError* raw = nullptr;
    GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    ErrorPtr error(raw);
    if (!address) return fail(ErrorKind::unavailable, "no session bus: " + error_text(raw, "unknown address"));
    // A connection of our own: its signals and calls never meet the toolkit's.
    auto bus = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    error.reset(raw);
    if (!bus)
        return fail(ErrorKind::unavailable, "cannot connect to the session bus: " + error_text(raw, "unknown error"));
    const auto version = uint_property(bus.get(), remote_desktop, "version");
    if (!version) return fail(ErrorKind::unavailable, "the desktop portal offers no remote desktop");
    return std::unique_ptr<PortalSession>(new PortalSession(std::move(bus), *version));
}

PortalSession::PortalSession(GObjectPtr<GDBusConnection> bus, std::uint32_t rd_version)
    : bus_(std::move(bus)), rd_version_(rd_version) {
    // ":1.42" is spelled "1_42" in request paths.
    sender_ = g_dbus_connection_get_unique_name(bus_.get()) + 1;
    std::replace(sender_.begin(), sender_.end(), '.', '_');
}

PortalSession::~PortalSession() {
    std::string handle;
    {
        std::lock_guard lock(mutex_);
        handle.swap(handle_);
    }
    if (handle.empty()) return;
    auto r = VariantPtr::adopt(g_dbus_connection_call_sync(bus_.get(), portal_bus, handle.c_str(), "org.freedesktop.portal.Session",
                                             "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, call_timeout_ms,
                                             nullptr, nullptr));
}

std::string PortalSession::token_path() const { return "/org/freedesktop/portal/desktop/request/" + sender_ + "/"; }

Result<VariantPtr> PortalSession::request(const char* iface, const char* method, GVariant* leading,
                                          GVariantBuilder* options, std::chrono::seconds within) {
    std::string token;
    {
        std::lock_guard lock(mutex_);
        token = "tarvin" + std::to_string(++serial_);
    }
    const std::string path = token_path() + token;
    g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));

    // The leading arguments, then the options dictionary, as one tuple.
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE_TUPLE);
    if (leading) {
        const auto owned_leading = VariantPtr::adopt(g_variant_ref_sink(leading));
        GVariantIter it;
        g_variant_iter_init(&it, leading);
        while (auto child = VariantPtr::adopt(g_variant_iter_next_value(&it))) g_variant_builder_add_value(&args, child.get());
    }
    g_variant_builder_add_value(&args, g_variant_builder_end(options));

    // The answer comes as a signal: wait for it on a main context of this call's own.
    const auto context = MainContextPtr::adopt(g_main_context_new());
    g_main_context_push_thread_default(context.get());
    Response response;
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus_.get(), portal_bus, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_response, &response, nullptr);

    GError* raw = nullptr;
    auto reply = VariantPtr::adopt(g_dbus_connection_call_sync(bus_.get(), portal_bus, portal_path, iface, method,
                                                 g_variant_builder_end(&args), G_VARIANT_TYPE("(o)"),
                                                 G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &raw));
    ErrorPtr error(raw);
    bool late = false;
    if (reply) {
        const auto deadline = SourcePtr::adopt(g_timeout_source_new_seconds(static_cast<guint>(within.count())));
        g_source_set_callback(deadline.get(), on_deadline, &late, nullptr);
        g_source_attach(deadline.get(), context.get());
        while (!response.done && !late) g_main_context_iteration(context.get(), TRUE);
        g_source_destroy(deadline.get());
    }
    g_dbus_connection_signal_unsubscribe(bus_.get(), subscription);
    g_main_context_pop_thread_default(context.get());

    if (!reply) return fail(ErrorKind::unavailable, error_text(raw, "the desktop portal did not answer"));
    if (!response.done) {
        auto closed = VariantPtr::adopt(g_dbus_connection_call_sync(bus_.get(), portal_bus, path.c_str(),
                                                      "org.freedesktop.portal.Request", "Close", nullptr, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, nullptr));
        return fail(ErrorKind::timed_out, std::string("the desktop portal did not answer ") + method + " in time");
    }
    if (response.code == 1) return fail(ErrorKind::refused, refused);
    if (response.code != 0) return fail(ErrorKind::refused, std::string("the desktop portal refused ") + method);
    return std::move(response.results);
}

Result<void> PortalSession::start() {
    std::lock_guard starting(start_mutex_);
    if (running()) return {};

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string("tarvin"));
    auto created = request(remote_desktop, "CreateSession", nullptr, &options, quick_time);
    if (!created) return created.failure();
    const gchar* handle_text = nullptr;
    if (!g_variant_lookup(created->get(), "session_handle", "&s", &handle_text) || !handle_text)
        return fail(ErrorKind::unavailable, "the desktop portal made no session");
    const std::string handle = handle_text;

    auto close = [&] {
        auto r = VariantPtr::adopt(g_dbus_connection_call_sync(bus_.get(), portal_bus, handle.c_str(),
                                                 "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, nullptr));
    };

    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(keyboard | pointer));
    // Portals from version 2 on can remember the person's answer for later runs.
    const bool persists = rd_version_ >= 2;
    if (persists) {
        g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(persist_until_revoked));
        if (auto token = load_restore_token())
            g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(token->c_str()));
    }
    if (auto r = request(remote_desktop, "SelectDevices", g_variant_new("(o)", handle.c_str()), &options, quick_time);
        !r) {
        close();
        return r.failure();
    }

    const auto cursor_modes = uint_property(bus_.get(), screen_cast, "AvailableCursorModes").value_or(0);
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(monitor_source));
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
    g_variant_builder_add(&options, "{sv}", "cursor_mode",
                          g_variant_new_uint32(cursor_modes & cursor_metadata ? cursor_metadata : cursor_embedded));
    if (auto r = request(screen_cast, "SelectSources", g_variant_new("(o)", handle.c_str()), &options, quick_time);
        !r) {
        close();
        return r.failure();
    }

    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    auto started = request(remote_desktop, "Start", g_variant_new("(os)", handle.c_str(), ""), &options, dialog_time);
    if (!started) {
        close();
        return started.failure();
    }

    std::uint32_t devices = 0;
    g_variant_lookup(started->get(), "devices", "u", &devices);
    std::optional<CastStream> stream;
    if (GVariant* streams = g_variant_lookup_value(started->get(), "streams", G_VARIANT_TYPE("a(ua{sv})"))) {
        auto owned = VariantPtr::adopt(streams);
        if (g_variant_n_children(streams) > 0) {
            auto first = VariantPtr::adopt(g_variant_get_child_value(streams, 0));
            GVariant* props = nullptr;
            CastStream s;
            g_variant_get(first.get(), "(u@a{sv})", &s.node, &props);
            auto owned_props = VariantPtr::adopt(props);
            g_variant_lookup(props, "position", "(ii)", &s.logical.x, &s.logical.y);
            g_variant_lookup(props, "size", "(ii)", &s.logical.w, &s.logical.h);
            stream = s;
        }
    }
    if (!stream) {
        close();
        return fail(ErrorKind::unavailable, "the desktop shared no screen");
    }
    // Without input the session is of no use to a task: the person has to allow both.
    if ((devices & (keyboard | pointer)) != (keyboard | pointer)) {
        close();
        return fail(ErrorKind::refused, refused);
    }
    if (persists) {
        const gchar* token = nullptr;
        if (g_variant_lookup(started->get(), "restore_token", "&s", &token) && token) save_restore_token(token);
    }

    std::lock_guard lock(mutex_);
    handle_ = handle;
    stream_ = stream;
    return {};
}

bool PortalSession::running() const {
    std::lock_guard lock(mutex_);
    return !handle_.empty();
}

std::string PortalSession::id() const {
    std::lock_guard lock(mutex_);
    return handle_;
}

std::optional<CastStream> PortalSession::stream() const {
    std::lock_guard lock(mutex_);
    if (handle_.empty()) return std::nullopt;
    return stream_;
}

void PortalSession::lost() {
    std::lock_guard lock(mutex_);
    handle_.clear();
    stream_.reset();
}

Result<int> PortalSession::open_pipewire_remote() {
    std::string handle;
    {
        std::lock_guard lock(mutex_);
        handle = handle_;
    }
    if (handle.empty()) return fail(ErrorKind::unavailable, "no screen is shared yet");
    GError* raw = nullptr;
    GUnixFDList* fds = nullptr;
    auto reply = VariantPtr::adopt(g_dbus_connection_call_with_unix_fd_list_sync(
        bus_.get(), portal_bus, portal_path, screen_cast, "OpenPipeWireRemote",
        g_variant_new("(o@a{sv})", handle.c_str(), g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &fds, nullptr, &raw));
    ErrorPtr error(raw);
    auto owned = GObjectPtr<GUnixFDList>::adopt(fds);
    if (!reply || !fds)
        return fail(ErrorKind::unavailable, error_text(raw, "the desktop portal gave no screen cast connection"));
    gint32 index = -1;
    g_variant_get(reply.get(), "(h)", &index);
    const int fd = g_unix_fd_list_get(fds, index, &raw);
    error.reset(raw);
    if (fd < 0) return fail(ErrorKind::unavailable, error_text(raw, "the screen cast connection could not be taken"));
    return fd;
}

Result<void> PortalSession::notify(const char* method, GVariant* args) {
    GError* raw = nullptr;
    auto reply = VariantPtr::adopt(g_dbus_connection_call_sync(bus_.get(), portal_bus, portal_path, remote_desktop, method, args,
                                                 nullptr, G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &raw));
    ErrorPtr error(raw);
    if (!reply) return fail(ErrorKind::refused, error_text(raw, "the desktop portal refused the input"));
    return {};
}

namespace {
GVariant* no_options() { return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0); }
}  // namespace

Result<PortalSession::Target> PortalSession::input_target() const {
    std::lock_guard lock(mutex_);
    if (handle_.empty()) return fail(ErrorKind::refused, "remote interaction was not allowed on this desktop");
    return Target{handle_, stream_ ? stream_->node : 0};
}

Result<void> PortalSession::pointer_to(double x, double y) {
    auto t = input_target();
    if (!t) return t.failure();
    return notify("NotifyPointerMotionAbsolute", g_variant_new("(o@a{sv}udd)", t->handle.c_str(), no_options(), t->node, x, y));
}

Result<void> PortalSession::pointer_button(std::int32_t code, bool down) {
    auto t = input_target();
    if (!t) return t.failure();
    return notify("NotifyPointerButton", g_variant_new("(o@a{sv}iu)", t->handle.c_str(), no_options(), code, down ? 1u : 0u));
}

Result<void> PortalSession::pointer_axis_discrete(bool horizontal, std::int32_t steps) {
    auto t = input_target();
    if (!t) return t.failure();
    return notify("NotifyPointerAxisDiscrete",
                  g_variant_new("(o@a{sv}ui)", t->handle.c_str(), no_options(), horizontal ? 1u : 0u, steps));
}

Result<void> PortalSession::key_code(std::int32_t code, bool down) {
    auto t = input_target();
    if (!t) return t.failure();
    return notify("NotifyKeyboardKeycode", g_variant_new("(o@a{sv}iu)", t->handle.c_str(), no_options(), code, down ? 1u : 0u));
}

Result<void> PortalSession::key_sym(std::int32_t keysym, bool down) {
    auto t = input_target();
    if (!t) return t.failure();
    return notify("NotifyKeyboardKeysym", g_variant_new("(o@a{sv}iu)", t->handle.c_str(), no_options(), keysym, down ? 1u : 0u));
}

}  // namespace tarvin::control::portal
