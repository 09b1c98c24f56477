#pragma once
// The bytes of downloaded images kept in a folder, one file per URL named by the SHA-256 of the URL
// text, bounded by their total size: when a store goes over the limit, the files read or written
// longest ago are removed. Safe from any thread (the loader uses it from its worker).

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace ImageLoader {

class DiskImageCache {
  public:
    DiskImageCache(std::filesystem::path folder, std::uintmax_t sizeLimit);

    const std::filesystem::path& folder() const { return folder_; }
    std::uintmax_t sizeLimit() const { return sizeLimit_; }

    // The stored bytes for `key`; reading counts as a use.
    std::optional<std::string> data(const std::string& key);
    // Replaces what is stored for `key`, then trims the folder to the limit. Bytes larger than the
    // whole limit are not kept.
    void store(const std::string& key, const std::string& bytes);
    bool contains(const std::string& key) const;
    void remove(const std::string& key);
    void removeAll();
    // Bytes of every entry.
    std::uintmax_t totalSize() const;

    // The file an entry lives in: the lower-case hex SHA-256 of the key.
    std::filesystem::path pathFor(const std::string& key) const;
    static std::string fileNameFor(const std::string& key);

  private:
    // Trims to the limit, given the size the store added; the folder is read only when the size it
    // holds is not known yet or is over the limit.
    void trimLocked(std::uintmax_t added, std::uintmax_t replaced);
    // Bytes of every entry, read from the folder.
    std::uintmax_t scanLocked() const;

    std::filesystem::path folder_;
    std::uintmax_t sizeLimit_;
    mutable std::mutex mutex_;
    std::optional<std::uintmax_t> knownTotal_;  // bytes in the folder, once read
};

}  // namespace ImageLoader
