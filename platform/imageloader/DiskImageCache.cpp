/*
 * Keeps cached bytes as one file per key in a flat folder and deletes the least recently used when
 * the size limit is passed. A file's modification time serves as its time of last use: data and
 * store set it, and trimLocked sorts by it. A running total, unknown until the first scan, spares
 * most stores from listing the folder. The public operations on files hold the mutex throughout.
 */
#include "imageloader/DiskImageCache.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>
#include <vector>

#include "foundation/FileManager.h"

namespace ImageLoader {

namespace fs = std::filesystem;

DiskImageCache::DiskImageCache(fs::path folder, std::uintmax_t sizeLimit)
    : folder_(std::move(folder)), sizeLimit_(sizeLimit) {}

// Hashing turns a key of any length or characters, slashes included, into a valid file name of 64
// hex digits, two for each of the 32 SHA-256 bytes. A byte 0xaf becomes "af".
std::string DiskImageCache::fileNameFor(const std::string& key) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(key.data(), key.size(), digest.data(), &length, EVP_sha256(), nullptr);
    std::string hex;
    hex.reserve(length * 2);
    static constexpr char kDigits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 0x0f]);
    }
    return hex;
}

fs::path DiskImageCache::pathFor(const std::string& key) const {
    return folder_ / fileNameFor(key);
}

std::optional<std::string> DiskImageCache::data(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto path = pathFor(key);
    auto bytes = Foundation::FileManager::defaultManager().contentsOfFile(path);
    if (bytes) {
        // A read counts as a use and moves the file to the back of the eviction order. If the
        // stamp cannot be set, the bytes are still returned.
        std::error_code ec;
        fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
    }
    return bytes;
}

void DiskImageCache::store(const std::string& key, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    // An item bigger than the whole limit could not stay even after every other file was deleted,
    // so it is refused before anything is written.
    if (bytes.size() > sizeLimit_)
        return;
    auto& files = Foundation::FileManager::defaultManager();
    if (!files.createDirectory(folder_, true))
        return;
    auto path = pathFor(key);
    std::error_code ec;
    // Has to be read before the write, which replaces the old file and its size.
    const std::uintmax_t replaced = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
    if (!files.writeAtomically(path, bytes))
        return;
    // The file system's own stamps may be coarse; uses are ordered by this clock alone.
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
    trimLocked(bytes.size(), ec ? 0 : replaced);
}

bool DiskImageCache::contains(const std::string& key) const {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    return fs::is_regular_file(pathFor(key), ec);
}

void DiskImageCache::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    const auto path = pathFor(key);
    // Measured first, as the size is gone after removal. The subtraction is capped so the unsigned
    // total cannot wrap below zero.
    const std::uintmax_t size = fs::file_size(path, ec);
    if (fs::remove(path, ec) && knownTotal_)
        *knownTotal_ -= std::min(*knownTotal_, size);
}

void DiskImageCache::removeAll() {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    fs::remove_all(folder_, ec);
    knownTotal_ = 0;
}

std::uintmax_t DiskImageCache::totalSize() const {
    std::lock_guard lock(mutex_);
    return scanLocked();
}

std::uintmax_t DiskImageCache::scanLocked() const {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError))
            total += it->file_size(sizeError);
    }
    return total;
}

// The caller must hold the mutex and have written the file already. With a limit of 100 and a
// known total of 90, replacing 30 bytes by 35 gives 95 and returns without a scan.
void DiskImageCache::trimLocked(std::uintmax_t added, std::uintmax_t replaced) {
    if (knownTotal_) {
        *knownTotal_ = *knownTotal_ - std::min(*knownTotal_, replaced) + added;
        if (*knownTotal_ <= sizeLimit_)
            return;
    }
    struct File {
        fs::path path;
        fs::file_time_type used;
        std::uintmax_t size;
    };
    std::vector<File> entries;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError))
            continue;
        File f{it->path(), it->last_write_time(fileError), it->file_size(fileError)};
        if (fileError)
            continue;
        total += f.size;
        entries.push_back(std::move(f));
    }
    // The scan already includes the new file, so added is not counted again. It also corrects any
    // drift in the running total.
    knownTotal_ = total;
    if (total <= sizeLimit_)
        return;
    // Oldest use first, so the file just stored comes last. With a limit of 100 and sizes 40, 50
    // and 30 in that order, removing the 40 leaves 80 and the loop stops. A file that cannot be
    // removed stays in the total.
    std::sort(entries.begin(), entries.end(), [](const File& a, const File& b) { return a.used < b.used; });
    for (const auto& f : entries) {
        if (total <= sizeLimit_)
            break;
        std::error_code removeError;
        if (fs::remove(f.path, removeError))
            total -= f.size;
    }
    knownTotal_ = total;
}

}  // namespace ImageLoader
