#pragma once
// A place for the app's generic-password items, kept by account name. Values are never logged.

#include <optional>
#include <string>

namespace Security {

class SecureStore {
  public:
    virtual ~SecureStore() = default;
    // "secret-service" or "file".
    virtual std::string kind() const = 0;
    // Adds the item or replaces its value.
    virtual bool setItem(const std::string& account, const std::string& value) = 0;
    // Absent when the item does not exist or cannot be read.
    virtual std::optional<std::string> item(const std::string& account) = 0;
    // Removing an absent item succeeds.
    virtual bool removeItem(const std::string& account) = 0;
};

}  // namespace Security
