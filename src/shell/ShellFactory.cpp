/*
 * Hands out the shell's screens and parts by calling the function stored in the matching slot, and
 * decides what to give when that slot is empty. Depending on the method, an empty slot yields
 * null, a screen with only a title, a menu placeholder that marks its row, or a plain pager page.
 * Slots are looked up at each call, so filling one later affects the next screen made but not
 * those already handed out. All callers of shared() use one instance, which lasts until the
 * process reset destroys it.
 */
#include "shell/ShellFactory.h"

#include "foundation/ProcessReset.h"
#include "shell/AppDelegate.h"
#include "shell/AudioSmallViewBase.h"
#include "shell/BXHViewControllerBase.h"
#include "shell/CategoryViewControllerBase.h"
#include "shell/DowloadingViewControllerBase.h"
#include "shell/LeftMenuViewController.h"
#include "shell/LoginServiceBase.h"
#include "shell/LoginViewControllerBase.h"
#include "shell/PlayerMp3ViewControllerBase.h"
#include "shell/PlaylistOfflineViewControllerBase.h"
#include "shell/PopupDetailViewControllerBase.h"
#include "shell/PopupDowloadViewControllerBase.h"
#include "shell/SearchViewControllerBase.h"
#include "shell/SettingViewControllerBase.h"
#include "shell/SongInDeviceViewControllerBase.h"
#include "shell/SongLikeServiceBase.h"
#include "shell/TabAlbumNewViewControllerBase.h"
#include "shell/TabHomeViewControllerBase.h"
#include "shell/TabSongNewViewControllerBase.h"
#include "shell/TabTopicViewControllerBase.h"

namespace lvt {

namespace {

// A titled stand-in for a screen of the left menu: takes its menu key when its view loads and marks its
// row, as the screen it stands in for does.
template <class Base>
class MenuPlaceholder : public Base {
  public:
    using KeyOf = std::function<std::string(const Base&)>;
    // Only the function is stored here, not the key, since the fields it reads may not have been
    // set yet.
    MenuPlaceholder(std::string title, KeyOf keyOf) : keyOf_(std::move(keyOf)) {
        this->setTitle(std::move(title));
    }

    // The order matters: the base class loads first, then the key is worked out, and only then is
    // the menu asked to mark its row, so the screen already carries its key. Working it out this
    // late lets the maker's caller set fields such as playlistType after receiving the screen.
    void viewDidLoad() override {
        Base::viewDidLoad();
        this->menuValue = keyOf_(*this);
        // Both the app delegate and its left menu may be absent; the key is still set, and only
        // the marking is skipped.
        if (auto app = AppDelegate::shared(); app && app->leftViewController)
            app->leftViewController->setActiveMenu();
    }

  private:
    KeyOf keyOf_;
};

// For screens whose key is known when they are made. The lambda keeps its own copy of the key,
// which must last until the view loads. Returning the base type lets callers use this as one
// branch of a conditional next to a slot's result.
template <class Base>
std::shared_ptr<Base> placeholder(std::string title, std::string key) {
    return UIKit::make<MenuPlaceholder<Base>>(
        std::move(title), [key](const Base&) { return key; });
}

// A screen of the base class alone, with only its title.
template <class Base>
std::shared_ptr<Base> titledScreen(std::string title) {
    auto screen = UIKit::make<Base>();
    screen->setTitle(std::move(title));
    return screen;
}

// A page that shows nothing, titled after its descriptor.
template <class Base>
struct PlainPage : UIKit::UIViewController, Base {};

// Shared by the four pager pages. A filled slot gets parent and descriptor, and its result is
// passed on as it is, even null. The plain page has no use for the parent, and without a
// descriptor it keeps no title.
template <class Page>
std::shared_ptr<Page> makePage(const ShellFactory::PageMaker<Page>& maker,
                               const std::shared_ptr<BaseViewController>& parent,
                               const std::shared_ptr<TabEntity>& tab) {
    if (maker)
        return maker(parent, tab);
    // The object is both a view controller and a Page. The returned pointer shows only the Page
    // side but owns the whole object.
    auto page = UIKit::make<PlainPage<Page>>();
    if (tab)
        page->setTitle(tab->tabName);
    return page;
}

}  // namespace

ShellFactory& ShellFactory::shared() {
    // Held by pointer so that the reset can destroy it. The next call then makes a new factory
    // with empty slots, which must be filled again. Don't keep the returned reference across a
    // reset, as it would refer to a destroyed object.
    static std::unique_ptr<ShellFactory> instance;
    if (!instance) {
        instance = std::make_unique<ShellFactory>();
        // The reset action is added along with each new instance. The lambda needs no capture
        // because the pointer is a static.
        Foundation::ProcessReset::add("shell.ShellFactory", [] { instance.reset(); });
    }
    return *instance;
}

std::shared_ptr<PlayerMp3ViewControllerBase> ShellFactory::makePlayerMp3(
    const std::shared_ptr<BaseViewController>& parent) const {
    // Testing the slot first is required: calling an empty std::function throws
    // std::bad_function_call. The other makers follow the same pattern.
    return playerMp3ViewController ? playerMp3ViewController(parent) : nullptr;
}

std::shared_ptr<AudioSmallViewBase> ShellFactory::makeAudioSmallView(const UIKit::CGRect& frame) const {
    return audioSmallView ? audioSmallView(frame) : nullptr;
}

std::shared_ptr<DowloadingViewControllerBase> ShellFactory::makeDowloadingViewController() const {
    return dowloadingViewController ? dowloadingViewController() : nullptr;
}

std::shared_ptr<SongLikeServiceBase> ShellFactory::makeSongLikeService() const {
    return songLikeService ? songLikeService() : nullptr;
}

std::shared_ptr<SearchViewControllerBase> ShellFactory::makeSearchViewController() const {
    // This fallback is a plain base screen, not a MenuPlaceholder, so opening it sets no menu key
    // and leaves the marked row alone.
    return searchViewController ? searchViewController() : titledScreen<SearchViewControllerBase>("Tìm kiếm");
}

std::shared_ptr<LoginViewControllerBase> ShellFactory::makeLoginViewController() const {
    return loginViewController ? loginViewController() : titledScreen<LoginViewControllerBase>("Đăng nhập");
}

std::shared_ptr<LoginServiceBase> ShellFactory::makeLoginService() const {
    return loginService ? loginService() : nullptr;
}

std::shared_ptr<PlaylistOfflineViewControllerBase> ShellFactory::makePlaylistOfflineViewController() const {
    if (playlistOfflineViewController)
        return playlistOfflineViewController();
    // One class serves two menu rows, so the key comes from the screen's playlistType at load
    // time: online gives "playlist_online", any other value "playlist_offline".
    return UIKit::make<MenuPlaceholder<PlaylistOfflineViewControllerBase>>(
        "Playlist", [](const PlaylistOfflineViewControllerBase& screen) {
            return screen.playlistType == PlaylistType::online ? "playlist_online" : "playlist_offline";
        });
}

std::shared_ptr<SongInDeviceViewControllerBase> ShellFactory::makeSongInDeviceViewController() const {
    if (songInDeviceViewController)
        return songInDeviceViewController();
    return UIKit::make<MenuPlaceholder<SongInDeviceViewControllerBase>>(
        "Nhạc trong máy", [](const SongInDeviceViewControllerBase& screen) {
            // The same idea with three rows: history and like have their own keys, and every other
            // value counts as the device's music. The caller must set songPageDevice before the
            // view loads, or the wrong row is marked.
            switch (screen.songPageDevice) {
                case SongPageDevice::history:
                    return "music_listening";
                case SongPageDevice::like:
                    return "music_like";
                default:
                    return "music_device";
            }
        });
}

std::shared_ptr<BXHViewControllerBase> ShellFactory::makeBXHViewController() const {
    return bxhViewController ? bxhViewController()
                             : placeholder<BXHViewControllerBase>("Bảng Xếp Hạng", "bxh");
}

std::shared_ptr<CategoryViewControllerBase> ShellFactory::makeCategoryViewController(
    CategoryId categoryId, const std::string& categoryValue, const std::string& menuValue,
    const std::string& menuName) const {
    if (categoryViewController)
        return categoryViewController(categoryId, categoryValue, menuValue, menuName);
    // Only the menu's name and key matter to the placeholder, as title and row; the category id
    // and value reach a real screen alone. Note the order, since both arguments are strings and a
    // swap would still compile.
    return placeholder<CategoryViewControllerBase>(menuName, menuValue);
}

std::shared_ptr<SettingViewControllerBase> ShellFactory::makeSettingViewController() const {
    return settingViewController ? settingViewController()
                                 : placeholder<SettingViewControllerBase>("Cài đặt", "setting");
}

std::shared_ptr<TabHomeViewControllerBase> ShellFactory::makeTabHome(
    const std::shared_ptr<BaseViewController>& parent, const std::shared_ptr<TabEntity>& tab) const {
    return makePage(tabHomeViewController, parent, tab);
}

std::shared_ptr<TabTopicViewControllerBase> ShellFactory::makeTabTopic(
    const std::shared_ptr<BaseViewController>& parent, const std::shared_ptr<TabEntity>& tab) const {
    return makePage(tabTopicViewController, parent, tab);
}

std::shared_ptr<TabAlbumNewViewControllerBase> ShellFactory::makeTabAlbumNew(
    const std::shared_ptr<BaseViewController>& parent, const std::shared_ptr<TabEntity>& tab) const {
    return makePage(tabAlbumNewViewController, parent, tab);
}

std::shared_ptr<TabSongNewViewControllerBase> ShellFactory::makeTabSongNew(
    const std::shared_ptr<BaseViewController>& parent, const std::shared_ptr<TabEntity>& tab) const {
    return makePage(tabSongNewViewController, parent, tab);
}

std::shared_ptr<PopupDetailViewControllerBase> ShellFactory::makePopupDetail() const {
    return popupDetailViewController ? popupDetailViewController() : nullptr;
}

std::shared_ptr<PopupDowloadViewControllerBase> ShellFactory::makePopupDowload() const {
    return popupDowloadViewController ? popupDowloadViewController() : nullptr;
}

// Uses the same slot as makePlaylistOfflineViewController but answers null when it is empty,
// because a placeholder offers no playlists to choose from. Filling that one slot serves both
// uses, so callers here must check for null.
std::shared_ptr<PlaylistOfflineViewControllerBase> ShellFactory::makePlaylistChooser() const {
    return playlistOfflineViewController ? playlistOfflineViewController() : nullptr;
}

}  // namespace lvt
