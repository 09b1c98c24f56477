/*
 * Reads and writes the preferences as text in the user defaults and holds the current user in a
 * slot shared by the process. Getters share storedText(), which treats missing and blank text
 * alike, and then convert or fall back to a default; setters for preferences end in write(). The
 * user functions work on currentUserSlot() alone, which a process reset empties while the stored
 * preferences are left to the defaults.
 */
#include "service/GlobalEntity.h"

#include "foundation/ProcessReset.h"
#include "foundation/UserDefaults.h"
#include "service/StringUtils.h"

namespace lvt {

namespace {
// Slot and reset hook are created together on first use. The hook keeps the raw pointer, which
// stays valid because the slot is not deleted.
std::shared_ptr<UserEntity>& currentUserSlot() {
    static auto* slot = [] {
        auto* s = new std::shared_ptr<UserEntity>();
        Foundation::ProcessReset::add("lvt.GlobalEntity.currentUser", [s] { s->reset(); });
        return s;
    }();
    return *slot;
}

// The stored text when it is not blank.
std::optional<std::string> storedText(const char* key) {
    auto text = Foundation::UserDefaults::standard().string(key);
    if (!text || StringUtils::isBlank(*text))
        return std::nullopt;
    return text;
}
}  // namespace

// An empty optional equals neither literal, so a missing key reaches the fallback just as "True"
// or "1" does.
bool GlobalEntity::readBool(const char* key, bool fallback) {
    const auto text = storedText(key);
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return fallback;
}

void GlobalEntity::writeBool(const char* key, bool value) {
    write(key, value ? "true" : "false");
}

// The fallback covers both missing text and text that fails to parse: "7" gives 7, "7x" gives the
// fallback.
int64_t GlobalEntity::readInteger(const char* key, int64_t fallback) {
    const auto text = storedText(key);
    if (!text)
        return fallback;
    return StringUtils::parseInt64(*text).value_or(fallback);
}

void GlobalEntity::writeInteger(const char* key, int64_t value) {
    write(key, std::to_string(value));
}

// The value is set before synchronizing, so the synchronization includes it.
void GlobalEntity::write(const char* key, const std::string& text) {
    auto& defaults = Foundation::UserDefaults::standard();
    defaults.set(text, key);
    defaults.synchronize();
}

bool GlobalEntity::musicRandom() {
    return readBool(keyMusicRandom, false);
}
void GlobalEntity::setMusicRandom(bool value) {
    writeBool(keyMusicRandom, value);
}
// The range is checked neither here nor in the setter: a stored 7 reads as 7, so callers must cope
// with it.
int64_t GlobalEntity::musicRepeat() {
    return readInteger(keyMusicRepeat, 0);
}
void GlobalEntity::setMusicRepeat(int64_t value) {
    writeInteger(keyMusicRepeat, value);
}
bool GlobalEntity::isCheckSaveHistory() {
    return readBool(keyIsCheckSaveHistory, true);
}
void GlobalEntity::setIsCheckSaveHistory(bool value) {
    writeBool(keyIsCheckSaveHistory, value);
}
bool GlobalEntity::isCheckHeadphone() {
    return readBool(keyIsCheckHeadphone, true);
}
void GlobalEntity::setIsCheckHeadphone(bool value) {
    writeBool(keyIsCheckHeadphone, value);
}
bool GlobalEntity::isCheckListen3G() {
    return readBool(keyIsCheckListen3G, false);
}
void GlobalEntity::setIsCheckListen3G(bool value) {
    writeBool(keyIsCheckListen3G, value);
}
bool GlobalEntity::isCheckDownload3G() {
    return readBool(keyIsCheckDownload3G, false);
}
void GlobalEntity::setIsCheckDownload3G(bool value) {
    writeBool(keyIsCheckDownload3G, value);
}
// The index is not compared with the length of any list, here or in the three getters like it;
// callers must bound it before use.
int64_t GlobalEntity::musicBitrateMp3() {
    return readInteger(keyMusicBitrateMp3, 0);
}
void GlobalEntity::setMusicBitrateMp3(int64_t value) {
    writeInteger(keyMusicBitrateMp3, value);
}
int64_t GlobalEntity::musicBitrateMp3Download() {
    return readInteger(keyMusicBitrateMp3Download, 0);
}
void GlobalEntity::setMusicBitrateMp3Download(int64_t value) {
    writeInteger(keyMusicBitrateMp3Download, value);
}
int64_t GlobalEntity::musicBitrateVideo() {
    return readInteger(keyMusicBitrateVideo, 1);
}
void GlobalEntity::setMusicBitrateVideo(int64_t value) {
    writeInteger(keyMusicBitrateVideo, value);
}
int64_t GlobalEntity::musicBitrateVideoDownload() {
    return readInteger(keyMusicBitrateVideoDownload, 1);
}
void GlobalEntity::setMusicBitrateVideoDownload(int64_t value) {
    writeInteger(keyMusicBitrateVideoDownload, value);
}
// Through this class, 3 is read only until the first write: the setter stores 2 as "2" but 3 as
// "0". Negative modes are below 3 and are stored unchanged.
int64_t GlobalEntity::currentLyricsMode() {
    return readInteger(keyCurrentLyricsMode, 3);
}
void GlobalEntity::setCurrentLyricsMode(int64_t mode) {
    writeInteger(keyCurrentLyricsMode, mode < 3 ? mode : 0);
}
bool GlobalEntity::subActive() {
    return readBool(keySubActive, true);
}
void GlobalEntity::setSubActive(bool value) {
    writeBool(keySubActive, value);
}

// Text, number and enum value are tried in turn, and a failure at any step gives none: "abc" fails
// as a number, "9" as a provider.
LoginProviderType GlobalEntity::loginProvider() {
    const auto text = storedText(keyLoginProvider);
    const auto raw = text ? StringUtils::parseInt64(*text) : std::nullopt;
    return raw ? loginProviderTypeFromRaw(*raw).value_or(LoginProviderType::none) : LoginProviderType::none;
}

// The enum's numeric value is what gets stored, so renumbering the enum would change the meaning
// of settings already saved.
void GlobalEntity::setLoginProvider(LoginProviderType provider) {
    writeInteger(keyLoginProvider, static_cast<int64_t>(provider));
}

std::string GlobalEntity::appId() {
    return storedText(keyAppId).value_or(std::string());
}
void GlobalEntity::setAppId(const std::string& appId) {
    write(keyAppId, appId);
}

// The caller gets its own shared pointer, which keeps that user alive even if the slot is replaced
// meanwhile.
std::shared_ptr<UserEntity> GlobalEntity::currentUser() {
    return currentUserSlot();
}

void GlobalEntity::setCurrentUser(std::shared_ptr<UserEntity> user) {
    auto& current = currentUserSlot();
    // One branch serves both clearing the user and filling an empty slot; past it, both pointers
    // are set and their ids can be compared.
    if (!user || !current) {
        current = std::move(user);
        return;
    }
    // With user "42" current, another object with id "42" is dropped along with its field values,
    // a different session id included. A caller that needs the new object in place must clear the
    // user first.
    if (current->id == user->id) {
        current->refreshProfileIfNeeded();
        return;
    }
    current = std::move(user);
}

// The slot is read again after the refresh, so the session id comes from whoever is current then,
// even if the refresh replaced or cleared the user.
std::string GlobalEntity::currentSid() {
    if (auto user = currentUser())
        user->refreshProfileIfNeeded();
    auto user = currentUser();
    return user ? user->sid() : std::string();
}

std::string GlobalEntity::currentUserId() {
    if (auto user = currentUser())
        user->refreshProfileIfNeeded();
    auto user = currentUser();
    return user ? user->id : std::string();
}

}  // namespace lvt
