/*
 * Keeps the account key in the Secret Service through libsecret's synchronous password calls.
 * Every call uses the one schema built in the constructor and the attribute account set to
 * "api-key".
 */
#include "host/gtk/secret_key_store.h"

#include "base/glib_handles.h"

namespace tarvin::gtk {

namespace {
const char* const account = "api-key";
}

SecretKeyStore::SecretKeyStore(std::string identifier) : identifier_(std::move(identifier)), schema_{} {
    // The schema points into identifier_, which is declared before schema_ and so is initialised
    // first; identifier_ must not change while the schema is in use.
    schema_.name = identifier_.c_str();
    // Lookups and deletes match our schema name too, so another program's item that happens to
    // carry the same attribute is never read or removed.
    schema_.flags = SECRET_SCHEMA_NONE;
    schema_.attributes[0] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // The null name ends the attribute list.
    schema_.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
}

std::optional<std::string> SecretKeyStore::get() {
    GError* raw = nullptr;
    const UniqueHandle<gchar*, secret_password_free> secret(
        secret_password_lookup_sync(&schema_, nullptr, &raw, "account", account, nullptr));
    ErrorPtr error(raw);
    // A lookup error and a missing item both read as no key.
    if (!secret) return std::nullopt;
    return std::string(secret.get());
}

Result<void> SecretKeyStore::set(std::string_view key) {
    const std::string value(key);
    GError* raw = nullptr;
    const gboolean stored = secret_password_store_sync(&schema_, SECRET_COLLECTION_DEFAULT, "Tarvin account key",
                                                       value.c_str(), nullptr, &raw, "account", account, nullptr);
    ErrorPtr error(raw);
    if (!stored) return fail(ErrorKind::refused, error ? error->message : "the secret store refused the key");
    return {};
}

void SecretKeyStore::clear() {
    GError* raw = nullptr;
    // Clearing reports nothing: any error is freed and dropped.
    secret_password_clear_sync(&schema_, nullptr, &raw, "account", account, nullptr);
    ErrorPtr error(raw);
}

}  // namespace tarvin::gtk
