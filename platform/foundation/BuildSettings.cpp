#include "foundation/BuildSettings.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "foundation/FileManager.h"

namespace Foundation {

namespace {
struct Default {
    const char* name;
    const char* value;
    bool secret;
};

const Default kDefaults[] = {
    {"api_base_url", "https://api.lyravontel.vn/api/", false},
    {"static_host", "https://static.lyravontel.vn/", false},
    {"access_code", "qwz73916405", true},
    {"google_client_id", "lyravontel-ios.apps.googleusercontent.example", false},
    {"facebook_app_id", "0", false},
    {"analytics_id", "UA-00000000-1", false},
    {"ad_tag_url", "", false},
    {"app_store_lookup_url", "", false},
    {"app_store_id", "0", false},
};

bool isSecret(const std::string& name) {
    return std::any_of(std::begin(kDefaults), std::end(kDefaults),
                       [&](const Default& d) { return d.secret && name == d.name; });
}

std::string envName(const std::string& name) {
    std::string upper = "LVT_";
    for (char c : name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}
}  // namespace

BuildSettings& BuildSettings::shared() {
    static BuildSettings* settings = new BuildSettings();
    return *settings;
}

BuildSettings::BuildSettings() {
    reload();
}

void BuildSettings::reload() {
    values_.clear();
    overridden_.clear();
    for (const auto& d : kDefaults)
        values_[d.name] = d.value;

    std::filesystem::path config;
    if (const char* path = std::getenv("LVT_CONFIG"); path && *path) {
        config = path;
    } else {
        config = FileManager::defaultManager().dataFolder() / "config.json";
    }
    if (auto text = FileManager::defaultManager().contentsOfFile(config)) {
        auto json = nlohmann::json::parse(*text, nullptr, false);
        if (json.is_object()) {
            for (auto& [key, value] : json.items()) {
                if (values_.count(key) && value.is_string()) {
                    values_[key] = value.get<std::string>();
                    overridden_[key] = true;
                }
            }
        } else {
            std::cout << "BuildSettings: the config file is not a JSON object; using the defaults"
                      << std::endl;
        }
    }
    for (const auto& d : kDefaults) {
        if (const char* v = std::getenv(envName(d.name).c_str()); v && *v) {
            values_[d.name] = v;
            overridden_[d.name] = true;
        }
    }
}

std::string BuildSettings::get(const std::string& name) const {
    auto it = values_.find(name);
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
    for (const auto& [name, value] : values_) {
        out << name << "=" << (isSecret(name) ? std::string(value.empty() ? "" : "********") : value) << "\n";
    }
    return out.str();
}

}  // namespace Foundation
