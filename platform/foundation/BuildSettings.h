#pragma once
// The settings of the build: compiled-in defaults, overridden at run time by a config file and then by
// the environment. The access code is a secret: it is never printed (describe() masks it).
//
// Config file: $LVT_CONFIG, else "<data folder>/config.json"; a JSON object whose keys are the setting
// names below in lower case ("api_base_url": "http://127.0.0.1:8080/api/").
// Environment: LVT_ + the setting name in upper case (LVT_API_BASE_URL).

#include <map>
#include <optional>
#include <string>

namespace Foundation {

class BuildSettings {
  public:
    static BuildSettings& shared();

    // The service's REST API, ending with "/".
    std::string apiBaseUrl() const { return get("api_base_url"); }
    // The static web content host (about page, chart banners), ending with "/".
    std::string staticHost() const { return get("static_host"); }
    // The code of the search and sign-out requests.
    std::string accessCode() const { return get("access_code"); }
    std::string googleClientId() const { return get("google_client_id"); }
    std::string facebookAppId() const { return get("facebook_app_id"); }
    std::string analyticsId() const { return get("analytics_id"); }
    std::string adTagUrl() const { return get("ad_tag_url"); }
    // Where the app-store lookup asks for the latest published version.
    std::string appStoreLookupUrl() const { return get("app_store_lookup_url"); }
    std::string appStoreId() const { return get("app_store_id"); }

    std::string get(const std::string& name) const;
    void set(const std::string& name, const std::string& value);
    // True when the value came from the config file or the environment, not from the build.
    bool isOverridden(const std::string& name) const;

    // Reads the defaults, then the config file, then the environment.
    void reload();
    // Every setting as "name=value" lines, secrets masked.
    std::string describe() const;

  private:
    BuildSettings();
    std::map<std::string, std::string> values_;
    std::map<std::string, bool> overridden_;
};

}  // namespace Foundation
