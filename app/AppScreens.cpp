/*
 * Connects the shell to the concrete screens: interface files are registered first, then slots of
 * the shared ShellFactory are filled with lambdas that make a screen or hand out a service. Code
 * that goes through the slots needs only the factory, not the headers included here. A screen is
 * made when its slot is called, not while install() runs.
 */
#include "AppScreens.h"

#include "account/LoginService.h"
#include "account/LoginViewController.h"
#include "account/PlaylistOfflineViewController.h"
#include "account/SettingViewController.h"
#include "account/SongLikeService.h"
#include "browse/BXHViewController.h"
#include "browse/CategoryViewController.h"
#include "browse/PopupDetailViewController.h"
#include "browse/SearchViewController.h"
#include "browse/TabAlbumNewViewController.h"
#include "browse/TabHomeViewController.h"
#include "browse/TabSongNewViewController.h"
#include "browse/TabTopicViewController.h"
#include "library/DowloadingViewController.h"
#include "library/PopupDowloadViewController.h"
#include "library/SongInDeviceViewController.h"
#include "players/AudioSmallView.h"
#include "players/PlayerMp3ViewController.h"
#include "shell/AppDelegate.h"
#include "shell/ShellFactory.h"

namespace lvt {

void AppScreens::install() {
    AppDelegate::registerInterfaceFiles();
    PlayerMp3ViewController::registerInterfaceFile();
    auto& factory = ShellFactory::shared();
    // None of the lambdas captures anything, so they can stay in the shared factory without
    // holding a screen or referring to a local of install().
    factory.playerMp3ViewController = [](const std::shared_ptr<BaseViewController>& parent) {
        return UIKit::make<PlayerMp3ViewController>(parent);
    };
    factory.audioSmallView = [](const UIKit::CGRect& frame) { return UIKit::make<AudioSmallView>(frame); };
    // Unlike the screen slots, this one and loginService return the shared instance, and shared()
    // is not called before the slot is used.
    factory.songLikeService = [] { return SongLikeService::shared(); };
    factory.loginService = [] { return LoginService::shared(); };
    // Each call runs UIKit::make anew, so a caller that wants the same controller again has to
    // keep the pointer.
    factory.dowloadingViewController = [] { return UIKit::make<DowloadingViewController>(); };
    factory.popupDowloadViewController = [] { return UIKit::make<PopupDowloadViewController>(); };
    factory.popupDetailViewController = [] { return UIKit::make<PopupDetailViewController>(); };
    factory.loginViewController = [] { return UIKit::make<LoginViewController>(); };
    factory.settingViewController = [] { return UIKit::make<SettingViewController>(); };
    factory.playlistOfflineViewController = [] { return UIKit::make<PlaylistOfflineViewController>(); };
    factory.songInDeviceViewController = [] { return UIKit::make<SongInDeviceViewController>(); };
    factory.searchViewController = [] { return UIKit::make<SearchViewController>(); };
    // The tab comes by value and is moved on into the controller, while the parent is passed
    // through by reference.
    factory.tabHomeViewController = [](const auto& parent, auto tab) {
        return UIKit::make<TabHomeViewController>(parent, std::move(tab));
    };
    factory.tabTopicViewController = [](const auto& parent, auto tab) {
        return UIKit::make<TabTopicViewController>(parent, std::move(tab));
    };
    factory.tabAlbumNewViewController = [](const auto& parent, auto tab) {
        return UIKit::make<TabAlbumNewViewController>(parent, std::move(tab));
    };
    factory.tabSongNewViewController = [](const auto& parent, auto tab) {
        return UIKit::make<TabSongNewViewController>(parent, std::move(tab));
    };
    factory.bxhViewController = [] { return UIKit::make<BXHViewController>(); };
    // The last three arguments are all strings, so swapping two would still compile; they have to
    // stay in the order the constructor takes them.
    factory.categoryViewController = [](CategoryId categoryId, const std::string& categoryValue,
                                        const std::string& menuValue, const std::string& menuName) {
        return UIKit::make<CategoryViewController>(categoryId, categoryValue, menuValue, menuName);
    };
}

}  // namespace lvt
