#pragma once
// The app's generic-password items ("SAVED_PASSWORD", "SAVED_QR_CODE", …): add or update, read at once,
// delete. The store is chosen on first use: the Secret Service when it answers on the session bus,
// otherwise the encrypted file under the data folder's Library/Keychain. A value may be any bytes (a QR
// code is kept as read): the stores hold text, so other bytes go to them base64-encoded behind a mark.

#include <memory>
#include <optional>
#include <string>

#include "security/SecureStore.h"

namespace Security {

class Keychain {
  public:
    // Chosen on first use; forgotten by the process reset.
    static std::shared_ptr<SecureStore> store();
    // Puts a given store in place (tests, or a store chosen by the app).
    static void setStore(std::shared_ptr<SecureStore> store);

    static bool setPassword(const std::string& account, const std::string& value);
    static std::optional<std::string> password(const std::string& account);
    static bool deletePassword(const std::string& account);
};

}  // namespace Security
