#pragma once
// The secure store in the Secret Service of the session bus (a desktop keyring), through libsecret. Items
// are kept in the default collection under the app's schema, by account and by the data folder, so two
// data folders never share items.

#include <memory>
#include <optional>
#include <string>

#include "security/SecureStore.h"

namespace Security {

class SecretServiceStore : public SecureStore {
  public:
    // Null when there is no session bus or no Secret Service on it; starts none.
    static std::shared_ptr<SecretServiceStore> connect(const std::string& dataFolder);

    explicit SecretServiceStore(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

    std::string kind() const override { return "secret-service"; }
    bool setItem(const std::string& account, const std::string& value) override;
    std::optional<std::string> item(const std::string& account) override;
    bool removeItem(const std::string& account) override;

  private:
    std::string dataFolder_;
};

}  // namespace Security
