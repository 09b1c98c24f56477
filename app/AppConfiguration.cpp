/*
 * Registers the app's settings and defaults with the shared BuildSettings, then answers each
 * getter by asking that same object for a name. The names in the getters therefore have to match
 * those in declare(), which has to run before the defaults can be found. Two functions work on
 * addresses instead: one builds an API base URL, the other reduces such a URL to a short form.
 */
#include "app/AppConfiguration.h"

#include <algorithm>
#include <cctype>

#include "foundation/BuildSettings.h"
#include "foundation/URL.h"

namespace lvt {

namespace {
std::string value(const char* name) {
    return Foundation::BuildSettings::shared().get(name);
}
}  // namespace

void AppConfiguration::declare() {
    Foundation::BuildSettings::shared().declare({
        {"api_base_url", "https://api.lyravontel.vn/api/"},
        {"static_host", "https://static.lyravontel.vn/"},
        {"access_code", "qwz73916405", true},
        {"google_client_id", "lyravontel-ios.apps.googleusercontent.example"},
        {"facebook_app_id", "0"},
        {"analytics_id", "UA-00000000-1"},
        {"ad_tag_url", ""},
        {"web_host", "https://lyravontel.vn/"},
        {"ads_content_url",
         "https://devstreaming-cdn.apple.com/videos/streaming/examples/bipbop_4x3/bipbop_4x3_variant.m3u8"},
        {"video_ads_content_url",
         "https://devstreaming-cdn.apple.com/videos/streaming/examples/bipbop_16x9/bipbop_16x9_variant.m3u8"},
        {"app_store_lookup_url", ""},
        {"app_store_id", "0"},
    });
}

std::string AppConfiguration::apiBaseUrl() {
    return value("api_base_url");
}
std::string AppConfiguration::apiBaseUrlOf(std::string address) {
    if (address.empty())
        return address;
    if (address.back() != '/')
        address += '/';
    const auto url = Foundation::URL::fromString(address);
    if (url && url->host() && url->percentEncodedPath() == "/" && !url->query() && !url->fragment())
        address += "api/";
    return address;
}

std::optional<std::string> AppConfiguration::serviceAddress(const std::string& apiBaseUrl) {
    const auto url = Foundation::URL::fromString(apiBaseUrl);
    if (!url || !url->scheme() || !url->host() || url->host()->empty())
        return std::nullopt;
    auto scheme = *url->scheme();
    // Schemes are case-insensitive, so "HTTPS" has to pass the comparison below. The unsigned char
    // parameter matters: std::tolower is undefined for negative values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    const int port = url->port().value_or(scheme == "https" ? 443 : 80);
    const auto& host = *url->host();
    const bool ipv6 = host.find(':') != std::string::npos;
    return scheme + "://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) +
           url->percentEncodedPath();
}

std::string AppConfiguration::staticHost() {
    return value("static_host");
}
std::string AppConfiguration::accessCode() {
    return value("access_code");
}
std::string AppConfiguration::googleClientId() {
    return value("google_client_id");
}
std::string AppConfiguration::facebookAppId() {
    return value("facebook_app_id");
}
std::string AppConfiguration::analyticsId() {
    return value("analytics_id");
}
std::string AppConfiguration::adTagUrl() {
    return value("ad_tag_url");
}
std::string AppConfiguration::appStoreLookupUrl() {
    return value("app_store_lookup_url");
}
std::string AppConfiguration::appStoreId() {
    return value("app_store_id");
}

}  // namespace lvt
