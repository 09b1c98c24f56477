#include "AppScreens.h"

#include "account/LoginService.h"
#include "account/SongLikeService.h"
#include "shell/AppDelegate.h"
#include "shell/ShellFactory.h"

namespace lvt {

void AppScreens::install() {
    AppDelegate::registerInterfaceFiles();
    auto& factory = ShellFactory::shared();
    factory.songLikeService = [] { return SongLikeService::shared(); };
    factory.loginService = [] { return LoginService::shared(); };
}

}  // namespace lvt
