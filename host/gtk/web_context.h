#pragma once
#include <string>

#include <webkit2/webkit2.h>

#include "host/core/config.h"
#include "base/glib_handles.h"

namespace tarvin::gtk {

// The app's own scheme, origin and page URLs.
inline constexpr const char* app_scheme = "tarvin-app";
inline constexpr const char* app_origin = "tarvin-app://app";
std::string page_url(const std::string& page);
bool is_app_url(const char* uri);

// The page security policy sent with every page.
std::string page_security_policy(const Config& config);

// One web context for every window: persistent storage, the app's scheme, and automation
// when the app was started for a WebDriver session.
class WebContext {
public:
    WebContext(const Config& config, bool automation);
    WebKitWebContext* get() const { return context_.get(); }
    // The settings every view of the app is created with.
    WebKitSettings* settings() const { return settings_.get(); }
    bool automation() const { return automation_; }

private:
    GObjectPtr<WebKitWebContext> context_;
    GObjectPtr<WebKitSettings> settings_;
    std::string policy_;
    bool automation_;
};

}  // namespace tarvin::gtk
