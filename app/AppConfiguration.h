#pragma once
// The app's own settings and their defaults: the service and static hosts, the access code of the search
// and sign-out requests, the sign-in client ids, the analytics id, the ad tag and the store lookup. The
// platform's settings reader overrides them from the config file and the environment; the rest of the
// system reads them by name.

#include <string>

namespace lvt {

class AppConfiguration {
  public:
    // Declares every setting with its default to the settings reader (again after a reset is harmless).
    static void declare();

    // The service's REST API, ending with "/".
    static std::string apiBaseUrl();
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
