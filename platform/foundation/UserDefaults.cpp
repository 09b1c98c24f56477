/*
 * Keeps text values in a map and mirrors them to one JSON object file. The constructor fills the
 * map from the file, lookups read the map alone, and a change rewrites the entire file through
 * synchronize(). The shared instance sits in a slot that standard() fills and resetStandard()
 * empties.
 */
#include "foundation/UserDefaults.h"

#include <nlohmann/json.hpp>

#include "foundation/FileManager.h"
#include "foundation/Log.h"

namespace Foundation {

namespace {
std::unique_ptr<UserDefaults>& standardSlot() {
    // The slot itself is never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto* slot = new std::unique_ptr<UserDefaults>();
    return *slot;
}
}  // namespace

UserDefaults& UserDefaults::standard() {
    auto& slot = standardSlot();
    if (!slot) {
        slot = std::make_unique<UserDefaults>(FileManager::defaultManager().preferencesDirectory() /
                                              "standard.defaults.json");
    }
    return *slot;
}

// References obtained from standard() before this call dangle afterwards, so callers must fetch
// the object again.
void UserDefaults::resetStandard() {
    standardSlot().reset();
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

void UserDefaults::load() {
    auto& fm = FileManager::defaultManager();
    auto text = fm.contentsOfFile(file_);
    if (!text)
        return;
    // With exceptions off, a syntax error yields a discarded value, which is not an object and so
    // fails the next test like an array would.
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    bool ok = parsed.is_object();
    if (ok) {
        for (auto& [key, value] : parsed.items()) {
            if (!value.is_string()) {
                ok = false;
                break;
            }
            values_[key] = value.get<std::string>();
        }
    }
    if (ok)
        return;
    // Entries read before the first non-string value are dropped too: a file loads completely or
    // not at all.
    values_.clear();
    auto aside = file_;
    aside += ".corrupt";
    // Earlier copies are not overwritten: the names tried are ".corrupt", ".corrupt-1",
    // ".corrupt-2" and so on until one is free.
    for (int n = 1; fm.fileExists(aside); ++n) {
        aside = file_;
        aside += ".corrupt-" + std::to_string(n);
    }
    if (fm.moveItem(file_, aside)) {
        keptAside_ = aside;
        Log::warning("platform.foundation",
                     "UserDefaults: unreadable settings file kept aside as " + aside.filename().string());
    }
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void UserDefaults::set(const std::string& value, const std::string& key) {
    values_[key] = value;
    synchronize();
}

bool UserDefaults::setSynced(const std::string& value, const std::string& key) {
    values_[key] = value;
    return synchronize(true);
}

void UserDefaults::removeObject(const std::string& key) {
    // Removing an absent key costs no write.
    if (values_.erase(key) > 0)
        synchronize();
}

bool UserDefaults::synchronize(bool synced) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : values_)
        object[key] = value;
    // Invalid UTF-8 in a value must not make the whole file unwritable.
    const std::string text = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return FileManager::defaultManager().writeAtomically(file_, text, nullptr, synced);
}

}  // namespace Foundation
