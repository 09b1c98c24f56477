/*
 * Keeps the values of declared settings in a map that is rebuilt from three layers, each
 * overwriting the one before. Declaring settings triggers the rebuild, and lookups then read only
 * the map. A parallel map remembers which values did not come from a default.
 */
#include "foundation/BuildSettings.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "foundation/FileManager.h"
#include "foundation/Log.h"

namespace Foundation {

namespace {
std::string envName(const std::string& name) {
    std::string upper = "LVT_";
    for (char c : name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}
}  // namespace

BuildSettings& BuildSettings::shared() {
    // Allocated and not deleted, so it stays usable while other static objects are being destroyed
    // at exit.
    static BuildSettings* settings = new BuildSettings();
    return *settings;
}

void BuildSettings::declare(const std::vector<Setting>& settings) {
    for (const auto& setting : settings) {
        auto same = std::find_if(declared_.begin(), declared_.end(),
                                 [&](const Setting& d) { return d.name == setting.name; });
        if (same != declared_.end())
            *same = setting;
        else
            declared_.push_back(setting);
    }
    // The reload rebuilds every value, so anything given through set() before this call is
    // dropped.
    reload();
}

bool BuildSettings::isSecret(const std::string& name) const {
    return std::any_of(
        declared_.begin(), declared_.end(), [&](const Setting& d) { return d.secret && name == d.name; });
}

void BuildSettings::reload() {
    values_.clear();
    overridden_.clear();
    // Seeding the map with the declared names also makes it the filter for the config file's keys
    // below.
    for (const auto& d : declared_)
        values_[d.name] = d.defaultValue;

    std::filesystem::path config;
    if (const char* path = std::getenv("LVT_CONFIG"); path && *path)
        config = path;
    else
        config = FileManager::defaultManager().dataFolder() / "config.json";
    // A missing or unreadable file is skipped silently and the defaults stand.
    if (auto text = FileManager::defaultManager().contentsOfFile(config)) {
        auto json = nlohmann::json::parse(*text, nullptr, false);
        if (json.is_object()) {
            for (auto& [key, value] : json.items()) {
                // Only strings are taken: a port written as 8080 without quotes is ignored, and
                // the value stays as it was.
                if (values_.count(key) && value.is_string()) {
                    values_[key] = value.get<std::string>();
                    overridden_[key] = true;
                }
            }
        } else {
            Log::warning("platform.foundation",
                         "BuildSettings: the config file is not a JSON object; using the defaults");
        }
    }
    for (const auto& d : declared_) {
        // An empty environment variable counts as unset, so it cannot blank a value from the
        // config file.
        if (const char* v = std::getenv(envName(d.name).c_str()); v && *v) {
            values_[d.name] = v;
            overridden_[d.name] = true;
        }
    }
}

std::string BuildSettings::get(const std::string& name) const {
    auto it = values_.find(name);
    // An unknown name gives an empty string, the same as a declared setting whose value is empty.
    return it == values_.end() ? std::string() : it->second;
}

void BuildSettings::set(const std::string& name, const std::string& value) {
    values_[name] = value;
    overridden_[name] = true;
}

bool BuildSettings::isOverridden(const std::string& name) const {
    auto it = overridden_.find(name);
    return it != overridden_.end() && it->second;
}

std::string BuildSettings::describe() const {
    std::ostringstream out;
    // The mask has a fixed width, so it does not show a secret's length, while an empty secret
    // prints as empty to show that it is not set.
    for (const auto& [name, value] : values_)
        out << name << "=" << (isSecret(name) ? std::string(value.empty() ? "" : "********") : value) << "\n";
    return out.str();
}

}  // namespace Foundation
