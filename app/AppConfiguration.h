#pragma once
// The app's own settings and their defaults: the service and static hosts, the access code of the search
// and sign-out requests, the sign-in client ids, the analytics id, the ad tag and the store lookup. The
// platform's settings reader overrides them from the config file and the environment; the rest of the
// system reads them by name.

#include <optional>
#include <string>

namespace lvt {

class AppConfiguration {
  public:
    // Declares every setting with its default to the settings reader (again after a reset is harmless).
    static void declare();

    // The service's REST API, ending with "/".
    static std::string apiBaseUrl();
    // The API base URL of a service's address: the address ending with "/", and the service's root (an
    // address without a path, or with "/" alone) with the API's folder "api/" after it, where the service
    // and the local stub serve their API.
    static std::string apiBaseUrlOf(std::string address);
    // How the start-up names the service of an API base URL: scheme, host, port and path, without a
    // user, password, query or fragment; none for an address that is not http(s) with a host.
    static std::optional<std::string> serviceAddress(const std::string& apiBaseUrl);
    // The static web content host (about page, chart banners), ending with "/".
    static std::string staticHost();
    // The code of the search and sign-out requests (a secret: never printed).
    static std::string accessCode();
    static std::string googleClientId();
    static std::string facebookAppId();
    static std::string analyticsId();
    static std::string adTagUrl();
    // Where the app-store lookup asks for the latest published version, and the app's id there.
    static std::string appStoreLookupUrl();
    static std::string appStoreId();
};

}  // namespace lvt
