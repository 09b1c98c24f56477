#include "security/Keychain.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "security/FileSecureStore.h"
#include "security/SecretServiceStore.h"

namespace Security {

namespace {

std::shared_ptr<SecureStore>& current() {
    static std::shared_ptr<SecureStore> store;
    return store;
}

}  // namespace

std::shared_ptr<SecureStore> Keychain::store() {
    auto& store = current();
    if (!store) {
        Foundation::ProcessReset::add("security.Keychain", [] { current().reset(); });
        auto dataFolder = Foundation::FileManager::defaultManager().dataFolder();
        store = SecretServiceStore::connect(dataFolder.string());
        if (!store)
            store = std::make_shared<FileSecureStore>(dataFolder / "Library" / "Keychain");
        Foundation::Log::info("platform.security", "secure store: " + store->kind());
    }
    return store;
}

void Keychain::setStore(std::shared_ptr<SecureStore> store) {
    Foundation::ProcessReset::add("security.Keychain", [] { current().reset(); });
    current() = std::move(store);
}

bool Keychain::setPassword(const std::string& account, const std::string& value) {
    return store()->setItem(account, value);
}

std::optional<std::string> Keychain::password(const std::string& account) {
    return store()->item(account);
}

bool Keychain::deletePassword(const std::string& account) {
    return store()->removeItem(account);
}

}  // namespace Security
