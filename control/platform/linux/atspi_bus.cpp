#include "control/platform/linux/atspi_bus.h"

#include <cstdlib>

namespace tarvin::control::linux_shared {

namespace {

constexpr const char* accessible_iface = "org.a11y.atspi.Accessible";
constexpr const char* null_path = "/org/a11y/atspi/null";

// The accessibility bus's address: from the environment, or from the bus launcher on the
// session bus.
std::string bus_address(int timeout_ms) {
    if (const char* env = std::getenv("AT_SPI_BUS_ADDRESS"); env && *env) return env;
    GError* raw = nullptr;
    auto session = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    ErrorPtr error(raw);
    if (!session) return {};
    auto reply = VariantPtr::adopt(g_dbus_connection_call_sync(session.get(), "org.a11y.Bus", "/org/a11y/bus",
                                                               "org.a11y.Bus", "GetAddress", nullptr,
                                                               G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
                                                               timeout_ms, nullptr, &raw));
    error.reset(raw);
    if (!reply) return {};
    const gchar* address = nullptr;
    g_variant_get(reply.get(), "(&s)", &address);
    return address ? address : "";
}

std::vector<AccessibleRef> refs_of(GVariant* array) {
    std::vector<AccessibleRef> out;
    GVariantIter it;
    g_variant_iter_init(&it, array);
    const gchar* bus = nullptr;
    const gchar* path = nullptr;
    while (g_variant_iter_next(&it, "(&s&o)", &bus, &path))
        if (std::string_view(path) != null_path) out.push_back({bus, path});
    return out;
}

}  // namespace

// A reference of its own for the caller: another thread may replace a closed connection meanwhile.
GObjectPtr<GDBusConnection> AtspiBus::connection() {
    std::lock_guard lock(mutex_);
    if (!conn_ || g_dbus_connection_is_closed(conn_.get())) {
        conn_.reset();
        const std::string address = bus_address(static_cast<int>(timeout_.count()));
        if (address.empty()) return nullptr;
        GError* raw = nullptr;
        conn_ = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &raw));
        ErrorPtr error(raw);
        if (!conn_) return nullptr;
    }
    return GObjectPtr<GDBusConnection>::ref(conn_.get());
}

VariantPtr AtspiBus::call(const std::string& bus, const std::string& path, const char* iface, const char* method,
                          GVariant* args, const char* reply_type) {
    const GObjectPtr<GDBusConnection> c = connection();
    if (!c) {
        if (args) g_variant_unref(g_variant_ref_sink(args));
        return nullptr;
    }
    GError* raw = nullptr;
    auto reply = VariantPtr::adopt(g_dbus_connection_call_sync(c.get(), bus.c_str(), path.c_str(), iface, method,
                                                               args, G_VARIANT_TYPE(reply_type),
                                                               G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                               static_cast<int>(timeout_.count()), nullptr, &raw));
    ErrorPtr error(raw);
    return reply;
}

std::vector<AccessibleRef> AtspiBus::applications() {
    return children({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"});
}

std::optional<std::int64_t> AtspiBus::pid_of(const std::string& bus) {
    VariantPtr r = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "GetConnectionUnixProcessID", g_variant_new("(s)", bus.c_str()), "(u)");
    if (!r) return std::nullopt;
    guint32 pid = 0;
    g_variant_get(r.get(), "(u)", &pid);
    return pid;
}

std::vector<AccessibleRef> AtspiBus::children(const AccessibleRef& a) {
    VariantPtr r = call(a, accessible_iface, "GetChildren", nullptr, "(a(so))");
    if (!r) return {};
    auto array = VariantPtr::adopt(g_variant_get_child_value(r.get(), 0));
    return refs_of(array.get());
}

std::optional<std::uint64_t> AtspiBus::states(const AccessibleRef& a) {
    VariantPtr r = call(a, accessible_iface, "GetState", nullptr, "(au)");
    if (!r) return std::nullopt;
    auto array = VariantPtr::adopt(g_variant_get_child_value(r.get(), 0));
    gsize n = 0;
    const auto* words = static_cast<const guint32*>(g_variant_get_fixed_array(array.get(), &n, sizeof(guint32)));
    std::uint64_t mask = 0;
    for (gsize i = 0; i < n && i < 2; ++i) mask |= static_cast<std::uint64_t>(words[i]) << (32 * i);
    return mask;
}

std::optional<std::uint32_t> AtspiBus::role(const AccessibleRef& a) {
    VariantPtr r = call(a, accessible_iface, "GetRole", nullptr, "(u)");
    if (!r) return std::nullopt;
    guint32 role = 0;
    g_variant_get(r.get(), "(u)", &role);
    return role;
}

std::string AtspiBus::localized_role(const AccessibleRef& a) {
    VariantPtr r = call(a, accessible_iface, "GetLocalizedRoleName", nullptr, "(s)");
    if (!r) return {};
    const gchar* s = nullptr;
    g_variant_get(r.get(), "(&s)", &s);
    return s ? s : "";
}

VariantPtr AtspiBus::property(const AccessibleRef& a, const char* iface, const char* name) {
    VariantPtr r = call(a, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", iface, name), "(v)");
    if (!r) return nullptr;
    GVariant* v = nullptr;
    g_variant_get(r.get(), "(v)", &v);
    return VariantPtr::adopt(v);
}

std::string AtspiBus::text(const AccessibleRef& a, const char* name) {
    VariantPtr inner = property(a, accessible_iface, name);
    if (!inner || !g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_STRING)) return {};
    return g_variant_get_string(inner.get(), nullptr);
}

std::optional<std::string> AtspiBus::text_before_caret(const AccessibleRef& a) {
    VariantPtr caret = property(a, "org.a11y.atspi.Text", "CaretOffset");
    if (!caret || !g_variant_is_of_type(caret.get(), G_VARIANT_TYPE_INT32)) return std::nullopt;
    const gint32 end = g_variant_get_int32(caret.get());
    if (end < 0) return std::nullopt;
    VariantPtr r = call(a, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, end), "(s)");
    if (!r) return std::nullopt;
    const gchar* text = nullptr;
    g_variant_get(r.get(), "(&s)", &text);
    return std::string(text ? text : "");
}

std::optional<AccessibleRef> AtspiBus::child_at(const AccessibleRef& a, Point p) {
    // Coordinate type 0: the screen.
    VariantPtr r = call(a, "org.a11y.atspi.Component", "GetAccessibleAtPoint", g_variant_new("(iiu)", p.x, p.y, 0u),
                        "((so))");
    if (!r) return std::nullopt;
    const gchar* bus = nullptr;
    const gchar* path = nullptr;
    g_variant_get(r.get(), "((&s&o))", &bus, &path);
    if (!path || std::string_view(path) == null_path) return std::nullopt;
    // An object of the same application may come back with an empty bus name.
    return AccessibleRef{bus && *bus ? bus : a.bus, path};
}

std::optional<Rect> AtspiBus::extents(const AccessibleRef& a) {
    VariantPtr r = call(a, "org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", 0u), "((iiii))");
    if (!r) return std::nullopt;
    Rect e;
    g_variant_get(r.get(), "((iiii))", &e.x, &e.y, &e.w, &e.h);
    return e;
}

}  // namespace tarvin::control::linux_shared
