#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "base/glib_handles.h"
#include "control/geo.h"
#include "control/platform/linux/accessible_tree.h"

namespace tarvin::control::linux_shared {

// The AT-SPI protocol spoken directly on a private connection to the accessibility bus.
//
// libatspi is not used on purpose: inside a GTK process its client state shares the
// accessibility bus connection and the default main context with GTK's own accessibility
// bridge, so calling it from a worker thread races the UI thread. A GDBus connection of our
// own is thread-safe and its calls need no main loop.
//
// Every call waits at most `timeout`, so an application that hangs cannot hold up a capture;
// what cannot be read answers nothing. Safe to use from any thread.
class AtspiBus final : public AccessibleTree {
public:
    explicit AtspiBus(std::chrono::milliseconds timeout) : timeout_(timeout) {}

    // The applications registered on the desktop.
    std::vector<AccessibleRef> applications();
    // The process behind an application's bus name.
    std::optional<std::int64_t> pid_of(const std::string& bus);

    std::vector<AccessibleRef> children(const AccessibleRef& a) override;
    std::optional<std::uint64_t> states(const AccessibleRef& a) override;
    std::optional<std::uint32_t> role(const AccessibleRef& a) override;
    std::string localized_role(const AccessibleRef& a);
    // A string property of org.a11y.atspi.Accessible ("Name", "Description", "HelpText").
    std::string text(const AccessibleRef& a, const char* name);
    // The child at a screen point, one level down; nothing when there is none.
    std::optional<AccessibleRef> child_at(const AccessibleRef& a, Point p);
    // The extents in screen coordinates.
    std::optional<Rect> extents(const AccessibleRef& a);
    // The text up to the caret of an element with the Text interface; nothing when it has no
    // caret or does not answer.
    std::optional<std::string> text_before_caret(const AccessibleRef& a);

    // The connection to the bus, opened on first use and again after it closed; nothing when
    // the bus cannot be reached.
    tarvin::GObjectPtr<GDBusConnection> connection();
    std::chrono::milliseconds timeout() const { return timeout_; }

private:
    // The value of a property of one of the object's interfaces; null when it cannot be read.
    tarvin::VariantPtr property(const AccessibleRef& a, const char* iface, const char* name);
    tarvin::VariantPtr call(const std::string& bus, const std::string& path, const char* iface, const char* method,
                            GVariant* args, const char* reply_type);
    tarvin::VariantPtr call(const AccessibleRef& a, const char* iface, const char* method, GVariant* args,
                    const char* reply_type) {
        return call(a.bus, a.path, iface, method, args, reply_type);
    }

    std::chrono::milliseconds timeout_;
    std::mutex mutex_;  // guards conn_
    tarvin::GObjectPtr<GDBusConnection> conn_;
};

}  // namespace tarvin::control::linux_shared
