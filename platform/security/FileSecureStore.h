#pragma once
// The secure store as a file encrypted with AES-256-GCM, its key in a file of its own beside it, both
// readable only by the user (0600) and written through a temporary file and a rename. This is weaker
// than a hardware or system keystore: whoever reads the user's files reads the items. A damaged file, or
// one the key does not open, reads as empty and is kept aside; the next write starts a new one. Values are
// UTF-8 text; setItem refuses other bytes and leaves the file as it was.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "security/SecureStore.h"

namespace Security {

class FileSecureStore : public SecureStore {
  public:
    // The items live in `folder`/items.bin, the key in `folder`/items.key.
    explicit FileSecureStore(std::filesystem::path folder);

    std::string kind() const override { return "file"; }
    bool setItem(const std::string& account, const std::string& value) override;
    std::optional<std::string> item(const std::string& account) override;
    bool removeItem(const std::string& account) override;

    std::filesystem::path itemsFile() const { return folder_ / "items.bin"; }
    std::filesystem::path keyFile() const { return folder_ / "items.key"; }

  private:
    using Items = std::map<std::string, std::string>;

    Items load();
    bool save(const Items& items);
    std::optional<std::string> readKey() const;
    std::optional<std::string> makeKey();
    void keepAside(const std::filesystem::path& file, const char* why);

    std::filesystem::path folder_;
};

}  // namespace Security
