#include "AppScreens.h"

#include "account/LoginService.h"
#include "account/SongLikeService.h"
#include "library/DowloadingViewController.h"
#include "library/PopupDowloadViewController.h"
#include "shell/AppDelegate.h"
#include "shell/ShellFactory.h"

namespace lvt {

void AppScreens::install() {
    AppDelegate::registerInterfaceFiles();
    auto& factory = ShellFactory::shared();
    factory.songLikeService = [] { return SongLikeService::shared(); };
    factory.loginService = [] { return LoginService::shared(); };
    factory.dowloadingViewController = [] { return UIKit::make<DowloadingViewController>(); };
    factory.popupDowloadViewController = [] { return UIKit::make<PopupDowloadViewController>(); };
}

}  // namespace lvt
