// The settings file as a user may write it: the app's settings are read from it (a value that is not
// text, a key it does not declare, a file that is not JSON leave the default), and a secret value read
// from it never shows in the settings' description.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "app/AppConfiguration.h"
#include "foundation/BuildSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lvt::fuzz::freshState();
    {
        std::ofstream file(lvt::fuzz::dataFolder() / "config.json", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    lvt::AppConfiguration::declare();
    auto& settings = Foundation::BuildSettings::shared();
    settings.reload();
    const std::string described = settings.describe();
    const std::string secret = lvt::AppConfiguration::accessCode();
    // A long secret that no other part of the description holds by chance.
    if (settings.isOverridden("access_code") && secret.size() >= 12 &&
        described.find(secret) != std::string::npos)
        lvt::fuzz::broken("the access code shows in the settings' description");
    if (lvt::AppConfiguration::apiBaseUrl().empty() && !settings.isOverridden("api_base_url"))
        lvt::fuzz::broken("the default service address is lost");
    return 0;
}
