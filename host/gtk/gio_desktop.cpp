/*
 * Implements the desktop operations through GIO. URLs and folders open in the user's default
 * application, and the Downloads folder comes from the XDG user directories. A file is revealed
 * through the file manager service on the session bus. Relaunch only records the request and ends
 * the loop. A GLib error's message is carried into the returned failure when one was given.
 */
#include "host/gtk/gio_desktop.h"

#include <gio/gio.h>

#include "base/glib_handles.h"

namespace tarvin::gtk {

Result<void> GioDesktop::open_url(std::string_view url) {
    // Copied because a string_view need not end in a null character, and the C call needs one.
    const std::string text(url);
    GError* raw = nullptr;
    const gboolean opened = g_app_info_launch_default_for_uri(text.c_str(), nullptr, &raw);
    ErrorPtr error(raw);
    if (!opened) return fail(ErrorKind::unavailable, error ? error->message : "no application opens this address");
    return {};
}

Result<std::filesystem::path> GioDesktop::downloads_folder() {
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return std::filesystem::path(dir);
    // Without an XDG user-dirs entry the conventional folder in the home directory is used;
    // either is created when the file is saved, if it is missing.
    const char* home = g_get_home_dir();
    // An unset or empty home gives no base for the fallback, so the call fails instead of
    // returning a relative path.
    if (!home || !*home) return fail(ErrorKind::unavailable, "the Downloads folder could not be found");
    return std::filesystem::path(home) / "Downloads";
}

Result<void> GioDesktop::reveal(const std::filesystem::path& file) {
    auto gfile = GObjectPtr<GFile>::adopt(g_file_new_for_path(file.c_str()));
    GCharPtr uri(g_file_get_uri(gfile.get()));
    GError* raw = nullptr;
    auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    ErrorPtr bus_error(raw);
    if (bus) {
        const char* uris[] = {uri.get(), nullptr};
        raw = nullptr;
        // ShowItems gets the file's URI and an empty startup id, and waits at most 3000 ms. A bus
        // or call error is freed and leads to opening the parent folder below.
        auto reply = VariantPtr::adopt(g_dbus_connection_call_sync(
            bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &raw));
        ErrorPtr call_error(raw);
        if (reply) return {};
    }
    // No file manager answers on the bus: open the folder instead.
    auto parent = GObjectPtr<GFile>::adopt(g_file_get_parent(gfile.get()));
    GCharPtr folder_uri(g_file_get_uri(parent.get()));
    raw = nullptr;
    const gboolean opened = g_app_info_launch_default_for_uri(folder_uri.get(), nullptr, &raw);
    ErrorPtr error(raw);
    if (!opened) return fail(ErrorKind::unavailable, error ? error->message : "the folder could not be shown");
    return {};
}

void GioDesktop::relaunch() {
    // The flag is set before quitting, so a caller that checks relaunch_requested after the loop
    // ends sees it.
    relaunch_ = true;
    quit_();
}

}  // namespace tarvin::gtk
