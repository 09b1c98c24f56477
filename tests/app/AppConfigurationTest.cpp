#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/AppConfiguration.h"

namespace {

using lvt::AppConfiguration;

// A service's root stands for its API, which it serves under /api/; any other address is the API's own.
TEST(AppConfigurationTest, AServiceRootGetsTheApiFolderAndAnApiAddressIsKept) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/api/"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/api/"},
        {"https://api.lyravontel.vn", "https://api.lyravontel.vn/api/"},
        {"http://127.0.0.1:8080/api/", "http://127.0.0.1:8080/api/"},
        {"http://127.0.0.1:8080/api", "http://127.0.0.1:8080/api/"},
        {"http://10.0.0.2/lyravontel/v1/", "http://10.0.0.2/lyravontel/v1/"},
        {"", ""},
    };
    for (const auto& [given, api] : cases)
        EXPECT_EQ(AppConfiguration::apiBaseUrlOf(given), api) << given;
}

// The start-up names the service by scheme, host, port and path: never a user, password or query.
TEST(AppConfigurationTest, TheServiceIsNamedByHostAndPortWithoutSecrets) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"http://127.0.0.1:8080/api/", "http://127.0.0.1:8080/api/"},
        {"https://api.lyravontel.vn/api/", "https://api.lyravontel.vn:443/api/"},
        {"http://user:secret@10.0.0.2/api/?sid=abc", "http://10.0.0.2:80/api/"},
        {"http://[::1]:9000/api/", "http://[::1]:9000/api/"},
        {"ftp://10.0.0.2/api/", std::nullopt},
        {"127.0.0.1:8080/api/", std::nullopt},
        {"not a url", std::nullopt},
    };
    for (const auto& [api, named] : cases)
        EXPECT_EQ(AppConfiguration::serviceAddress(api), named) << api;
}

}  // namespace
