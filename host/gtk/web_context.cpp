#include "host/gtk/web_context.h"

#include <glob.h>

#include <cstring>

#include "host/gtk/resources.h"

namespace tarvin::gtk {

std::string page_url(const std::string& page) { return std::string(app_origin) + "/" + page; }

bool is_app_url(const char* uri) {
    const std::string prefix = std::string(app_origin) + "/";
    return uri && std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

std::string page_security_policy(const Config& config) {
    const std::string service = config.service_origin();
    return "default-src 'self'; connect-src 'self' " + service + "; img-src 'self' data: blob: " + service +
           "; media-src 'self' blob:; style-src 'self' 'unsafe-inline'; font-src 'self' data:; script-src 'self'";
}

namespace {
void serve(WebKitURISchemeRequest* request, gpointer policy) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    const Resource* file = find_resource(path && *path && std::strcmp(path, "/") != 0 ? path : "/index.html");
    auto stream = GObjectPtr<GInputStream>::adopt(
        file ? g_memory_input_stream_new_from_data(file->data, static_cast<gssize>(file->size), nullptr)
             : g_memory_input_stream_new());
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), file ? static_cast<gint64>(file->size) : 0));
    const std::string type(file ? mime_type_of(file->path) : "text/plain");
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    if (!file) webkit_uri_scheme_response_set_status(response.get(), 404, "Not Found");
    // Headers set here replace the response's own, so the type goes in them as well.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy", static_cast<const std::string*>(policy)->c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A machine without a GPU has no DRM render node; compositing there runs through a software
// GL driver, which costs the web process more start-up time and memory than drawing directly.
bool has_gpu() {
    glob_t found{};
    const bool any = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

std::string storage_dir(const char* base, const Config& config) {
    GCharPtr dir(g_build_filename(base, config.identifier.c_str(), nullptr));
    return dir.get();
}
}  // namespace

WebContext::WebContext(const Config& config, bool automation)
    : policy_(page_security_policy(config)), automation_(automation) {
    // Local storage and cookies outlive restarts: the pages keep their conversations there.
    const std::string data = storage_dir(g_get_user_data_dir(), config);
    const std::string cache = storage_dir(g_get_user_cache_dir(), config);
    auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    context_ = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
    webkit_web_context_register_uri_scheme(context_.get(), app_scheme, serve, &policy_, nullptr);
    webkit_web_context_set_automation_allowed(context_.get(), automation);
    // The pages are an app, not a browser: no back-forward cache, small memory caches.
    webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    // Set before the first view exists: changing the policy of a live view brings its web
    // process down.
    settings_ = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new_with_settings(
        "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE, nullptr));
    if (!has_gpu())
        webkit_settings_set_hardware_acceleration_policy(settings_.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace tarvin::gtk
