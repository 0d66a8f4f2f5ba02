#pragma once
#include <string>

#include <libsecret/secret.h>

#include "host/core/desktop.h"

namespace tarvin::gtk {

// The account key as one Secret Service item: schema named by the app identifier,
// attribute account = "api-key".
class SecretKeyStore final : public KeyStore {
public:
    explicit SecretKeyStore(std::string identifier);
    std::optional<std::string> get() override;
    Result<void> set(std::string_view key) override;
    void clear() override;

private:
    std::string identifier_;
    SecretSchema schema_;
};

}  // namespace tarvin::gtk
