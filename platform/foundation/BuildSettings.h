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

<<<<<<< HEAD
    // Adds settings (a setting declared again takes its new default), then reloads.
    void declare(const std::vector<Setting>& settings);
=======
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
    // The service's public web site, ending with "/".
    std::string webHost() const { return get("web_host"); }
    // The stream the ads client's silent content player is built on (never played).
    std::string adsContentUrl() const { return get("ads_content_url"); }
    // Where the app-store lookup asks for the latest published version.
    std::string appStoreLookupUrl() const { return get("app_store_lookup_url"); }
    std::string appStoreId() const { return get("app_store_id"); }
>>>>>>> 2749dc6 (Pre-roll ads of the player screen as a class of their own: the ad list asked once per run, rotation and retry over its links, documents fetched with a browser's fields under caps, tag URLs read whole; the screens' one library starts with src/players)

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
