/*
 * Keeps account and value pairs as one JSON object, sealed with AES-256-GCM and written to a
 * single file, with the random key in a second file. Nothing is cached between calls: a read runs
 * load(), which reads both files, decrypts and parses, and a change runs load(), edits the map and
 * passes it to save(), which seals and rewrites the whole file. The free functions do the file
 * writing and the cryptography; the class decides what happens when a file is missing or unusable.
 * Such a file is renamed rather than deleted, and load() then returns an empty map, so reading an
 * item can also move files.
 */
#include "security/FileSecureStore.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <random>

#include "foundation/FileManager.h"
#include "foundation/Log.h"

namespace Security {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCategory = "platform.security";
// Leads each sealed file. open() refuses anything else, so with another value here load() would
// set existing item files aside.
constexpr std::string_view kMagic = "LVK1";
constexpr std::size_t kKeySize = 32;
// Twelve bytes is the default nonce length of GCM in OpenSSL, which is why neither seal() nor
// open() sets a length.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Writes a 0600 file through a temporary file in the same folder and a rename.
bool writePrivateFile(const fs::path& path, const std::string& bytes) {
    // One generator per thread, so threads drawing names for temporary files share no state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    auto temp = path;
    temp += ".tmp-" + std::to_string(random());
    // O_EXCL makes the call fail if the name exists, so a file or link already there is never
    // written through.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped. An error
    // ends it early, and the size comparison below turns that into a failure.
    while (written < bytes.size()) {
        auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    // The umask can clear bits of the mode given to open(), so fchmod sets exactly 0600. The fsync
    // comes before the rename, so that the final name does not come to point at data not yet on
    // disk.
    bool ok = written == bytes.size() && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    // close() stands first in the expression so that the descriptor is closed even when an earlier
    // step failed.
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) {
        // Within one folder the rename replaces the old file in one step: a reader finds the old
        // content or the new, not a part of it.
        fs::rename(temp, path, ec);
        ok = !ec;
    }
    if (!ok)
        fs::remove(temp, ec);
    return ok;
}

// Result is magic (4 bytes), nonce (12), ciphertext as long as the plain text, then tag (16): the
// two bytes "{}" become 34. The key must hold 32 bytes, because the cipher reads that many from
// the pointer; readKey() and makeKey() give no other size.
std::optional<std::string> seal(const std::string& key, const std::string& plain) {
    std::string nonce(kNonceSize, '\0');
    // A fresh nonce for each call: GCM loses both secrecy and authenticity when a nonce is
    // repeated under one key.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1)
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string cipher(plain.size(), '\0');
    std::string tag(kTagSize, '\0');
    int length = 0;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &length,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + length, &length) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag.data()) != 1)
        return std::nullopt;
    return std::string(kMagic) + nonce + cipher + tag;
}

// Undoes seal(), and gives nothing when the key is wrong or any byte of nonce, ciphertext or tag
// has changed. The name hides the system's open() in this namespace, hence the "::open" above.
std::optional<std::string> open(const std::string& key, const std::string& sealed) {
    // At least 4 + 12 + 16 = 32 bytes. Without this check the unsigned subtraction for the
    // ciphertext's length could wrap around.
    if (sealed.size() < kMagic.size() + kNonceSize + kTagSize ||
        sealed.compare(0, kMagic.size(), kMagic) != 0)
        return std::nullopt;
    auto nonce = sealed.substr(kMagic.size(), kNonceSize);
    auto cipher =
        sealed.substr(kMagic.size() + kNonceSize, sealed.size() - kMagic.size() - kNonceSize - kTagSize);
    auto tag = sealed.substr(sealed.size() - kTagSize);
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string plain(cipher.size(), '\0');
    int length = 0;
    // The tag must be set before the final call, which compares it. The update call has already
    // filled the plain text by then, so that text is returned only once the final call succeeds.
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length,
                          reinterpret_cast<const unsigned char*>(cipher.data()),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + length, &length) != 1)
        return std::nullopt;
    return plain;
}

}  // namespace

FileSecureStore::FileSecureStore(fs::path folder) : folder_(std::move(folder)) {}

// A missing key file and one of the wrong size both give nothing; load() and save() tell them
// apart by asking whether the file exists.
std::optional<std::string> FileSecureStore::readKey() const {
    auto key = Foundation::FileManager::defaultManager().contentsOfFile(keyFile());
    if (!key || key->size() != kKeySize)
        return std::nullopt;
    return key;
}

// The folder must exist already; save() creates it first. The key is returned only once it is on
// disk, otherwise items would be sealed with a key that no later call could read.
std::optional<std::string> FileSecureStore::makeKey() {
    std::string key(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1)
        return std::nullopt;
    if (!writePrivateFile(keyFile(), key))
        return std::nullopt;
    return key;
}

void FileSecureStore::keepAside(const fs::path& file, const char* why) {
    auto aside = file;
    aside += ".damaged";
    std::error_code ec;
    // Looks for a free name, since a rename would replace an earlier copy: items.bin.damaged
    // first, then items.bin.damaged-1, items.bin.damaged-2 and so on.
    for (int n = 1; fs::exists(aside, ec); ++n) {
        aside = file;
        aside += ".damaged-" + std::to_string(n);
    }
    fs::rename(file, aside, ec);
    Foundation::Log::warning(
        kCategory, std::string("secure store: ") + why + ", kept aside as " + aside.filename().string());
}

FileSecureStore::Items FileSecureStore::load() {
    std::error_code ec;
    // No items file is the ordinary first run, so nothing is logged or moved, whether or not a key
    // exists.
    if (!fs::exists(itemsFile(), ec))
        return {};
    auto sealed = Foundation::FileManager::defaultManager().contentsOfFile(itemsFile());
    auto key = readKey();
    if (!key) {
        // A key file that exists but cannot be used is moved too, which leaves its name free for
        // the key that save() will make.
        if (fs::exists(keyFile(), ec))
            keepAside(keyFile(), "key unreadable");
        keepAside(itemsFile(), "no key for the items");
        return {};
    }
    auto plain = sealed ? open(*key, *sealed) : std::nullopt;
    if (!plain) {
        keepAside(itemsFile(), "items do not open with the key");
        return {};
    }
    Items items;
    try {
        // Members that are not strings are skipped, so they disappear from the file at the next
        // save.
        auto json = nlohmann::json::parse(*plain);
        for (const auto& [account, value] : json.items())
            if (value.is_string())
                items[account] = value.get<std::string>();
    } catch (const nlohmann::json::exception&) {
        keepAside(itemsFile(), "items unreadable");
        return {};
    }
    return items;
}

bool FileSecureStore::save(const Items& items) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
    // The key is settled before the items are written. If writing the items then fails on a first
    // save, a key without items is left, which load() reads as an empty store.
    auto key = readKey();
    if (!key) {
        if (fs::exists(keyFile(), ec))
            keepAside(keyFile(), "key unreadable");
        key = makeKey();
    }
    if (!key)
        return false;
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [account, value] : items)
        json[account] = value;
    std::string plain;
    try {
        plain = json.dump();
    } catch (const nlohmann::json::exception&) {
        // A value that is not UTF-8 text: refused, the file stays as it was.
        return false;
    }
    auto sealed = seal(*key, plain);
    return sealed && writePrivateFile(itemsFile(), *sealed);
}

// load() comes first, so a damaged file has been set aside before save() writes a new one under
// its name.
bool FileSecureStore::setItem(const std::string& account, const std::string& value) {
    auto items = load();
    items[account] = value;
    return save(items);
}

std::optional<std::string> FileSecureStore::item(const std::string& account) {
    auto items = load();
    auto found = items.find(account);
    if (found == items.end())
        return std::nullopt;
    return found->second;
}

// An absent account counts as success, and the file is not rewritten.
bool FileSecureStore::removeItem(const std::string& account) {
    auto items = load();
    if (items.erase(account) == 0)
        return true;
    return save(items);
}

}  // namespace Security
