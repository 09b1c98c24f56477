/*
 * Gives static access to one process-wide secure store and turns arbitrary bytes into text on the
 * way in and back on the way out. The store sits in a function-local static that is filled on
 * first use, replaced by setStore() and emptied by the process reset, after which the next call
 * chooses again. Writing goes through stored() and reading through read(), and these two must stay
 * exact inverses. Deleting needs only the account name.
 */
#include "security/Keychain.h"

#include <openssl/evp.h>

#include <string_view>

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

// Values that are not text (a QR code's bytes as read, say) reach the stores as this mark and their
// base64, and so do texts that begin with the mark; every other value goes as it is.
constexpr std::string_view kBytesMark =
    "\x1b"
    "bytes:";

// Well-formed UTF-8 without NUL: no overlong forms, surrogates or code points beyond U+10FFFF.
bool isText(std::string_view s) {
    // Reads one sequence per pass. For the bytes E2 82 AC the lead gives length 3, 82 lies within
    // 80 to BF, AC is a continuation byte, and i moves on by 3.
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0)
            return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                                   : c >= 0xE0 && c <= 0xEF ? 3
                                   : c >= 0xF0 && c <= 0xF4 ? 4
                                                            : 0;
        // Also keeps the reads of s[i + 1] and beyond inside the string when the last sequence is
        // cut short.
        if (length == 0 || i + length > s.size())
            return false;
        const auto second = static_cast<unsigned char>(s[i + 1]);
        // Only the second byte has limits that depend on the lead: E0 and F0 raise the lower one
        // to exclude overlong forms, ED lowers the upper one to exclude surrogates, and F4 lowers
        // it to stop at U+10FFFF.
        const unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        if (second < low || second > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Text that itself begins with the mark is encoded too; left as it is, read() would take it for
// base64.
std::string stored(const std::string& value) {
    if (isText(value) && !value.starts_with(kBytesMark))
        return value;
    // Four characters for each three bytes begun: 4 bytes give 4 * ((4 + 2) / 3) = 8.
    // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
    std::string encoded(4 * ((value.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                    reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
    return std::string(kBytesMark) + encoded;
}

// The padding's bytes, which base64 decoding gives as zeros.
std::size_t padding(std::string_view encoded) {
    std::size_t n = 0;
    for (auto it = encoded.rbegin(); it != encoded.rend() && *it == '=' && n < 2; ++it)
        ++n;
    return n;
}

// A marked value that does not decode is returned as it was stored, mark included, rather than
// reported as absent.
std::string read(const std::string& stored) {
    if (!stored.starts_with(kBytesMark))
        return stored;
    const std::string_view encoded = std::string_view(stored).substr(kBytesMark.size());
    std::string value(3 * (encoded.size() / 4), '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(value.data()),
                                       reinterpret_cast<const unsigned char*>(encoded.data()),
                                       static_cast<int>(encoded.size()));
    if (length < 0 || static_cast<std::size_t>(length) < padding(encoded))
        return stored;
    // The decoder counts padding as data: "TQ==" decodes to length 3, and taking off its 2 padding
    // characters leaves the single byte.
    value.resize(static_cast<std::size_t>(length) - padding(encoded));
    return value;
}

}  // namespace

std::shared_ptr<SecureStore> Keychain::store() {
    // A reference to the shared pointer itself, so the assignments below fill the process-wide
    // slot.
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
    // Registered here as well, because store() skips its own registration while a store is in
    // place. Passing null makes the next store() call choose afresh.
    Foundation::ProcessReset::add("security.Keychain", [] { current().reset(); });
    current() = std::move(store);
}

bool Keychain::setPassword(const std::string& account, const std::string& value) {
    return store()->setItem(account, stored(value));
}

std::optional<std::string> Keychain::password(const std::string& account) {
    auto value = store()->item(account);
    if (!value)
        return std::nullopt;
    return read(*value);
}

bool Keychain::deletePassword(const std::string& account) {
    return store()->removeItem(account);
}

}  // namespace Security
