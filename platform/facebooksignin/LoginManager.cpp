#include "facebooksignin/LoginManager.h"

#include "facebooksignin/AccessToken.h"
#include "facebooksignin/ApplicationDelegate.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"

namespace FacebookSignIn {

namespace {
bool& initialized() {
    static bool flag = [] {
        Foundation::ProcessReset::add("facebooksignin.LoginManager", [] { initialized() = false; });
        return false;
    }();
    return flag;
}
}  // namespace

void LoginManager::initialize() {
    Foundation::Log::debug(kLogCategory, "LoginManager.initialize");
    initialized() = true;
}

bool LoginManager::isInitialized() {
    return initialized();
}

void LoginManager::logOut() {
    Foundation::Log::debug(kLogCategory, "LoginManager.logOut");
    AccessToken::setCurrent(nullptr);
}

}  // namespace FacebookSignIn
