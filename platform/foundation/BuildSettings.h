#pragma once
// The reader of the app's settings: the app declares each setting with its default, and the reader
// overrides them at run time from a config file and then from the environment. Secret settings are never
// printed (describe() masks them).
//
// Config file: $LVT_CONFIG, else "<data folder>/config.json"; a JSON object whose keys are the declared
// setting names ("api_base_url": "http://127.0.0.1:8080/api/"). Keys that were not declared are ignored.
// Environment: LVT_ + the setting name in upper case (LVT_API_BASE_URL).

#include <map>
#include <string>
#include <vector>

namespace Foundation {

class BuildSettings {
  public:
    struct Setting {
        std::string name;
        std::string defaultValue;
        bool secret = false;
    };

    static BuildSettings& shared();

    // Adds settings (a setting declared again takes its new default), then reloads.
    void declare(const std::vector<Setting>& settings);

    std::string get(const std::string& name) const;
    void set(const std::string& name, const std::string& value);
    // True when the value came from the config file, the environment or set(), not from the default.
    bool isOverridden(const std::string& name) const;

    // Reads the defaults, then the config file, then the environment.
    void reload();
    // Every setting as "name=value" lines, secrets masked.
    std::string describe() const;

  private:
    BuildSettings() = default;
    bool isSecret(const std::string& name) const;

    std::vector<Setting> declared_;
    std::map<std::string, std::string> values_;
    std::map<std::string, bool> overridden_;
};

}  // namespace Foundation
