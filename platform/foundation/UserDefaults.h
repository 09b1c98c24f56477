#pragma once
// User defaults: text values by key, written through to a file in the data folder's preferences, so that
// they are there after a restart. A file that cannot be read as defaults is kept aside (never lost
// silently) and the defaults start empty.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Foundation {

class UserDefaults {
  public:
    // The app's defaults, in the data folder's Library/Preferences. Created on first use.
    static UserDefaults& standard();
    // Forgets the app's defaults object, so the next standard() reads the file again (a restart).
    static void resetStandard();

    explicit UserDefaults(std::filesystem::path file);

    // None when the key holds nothing.
    std::optional<std::string> string(const std::string& key) const;
    void set(const std::string& value, const std::string& key);
    // As `set`, the file then on the disk whole (see FileManager::writeAtomically): for a value a run
    // ended at any moment must still find. False when the file could not be written.
    bool setSynced(const std::string& value, const std::string& key);
    void removeObject(const std::string& key);
    // Writes the values to the file. Returns false when the file could not be written.
    bool synchronize(bool synced = false);

    const std::filesystem::path& file() const { return file_; }
    // Where an unreadable file was moved to when these defaults were loaded, if one was.
    const std::optional<std::filesystem::path>& keptAsideFile() const { return keptAside_; }

  private:
    void load();
    std::filesystem::path file_;
    std::map<std::string, std::string> values_;
    std::optional<std::filesystem::path> keptAside_;
};

}  // namespace Foundation
