#pragma once
// Where the app puts the screens and parts the shell makes but does not define (players, browse,
// library, account). One slot per class; the app fills them at start-up, tests install doubles. An
// empty slot makes a titled placeholder screen, or nothing where the shell can do without the part.

#include <functional>
#include <memory>
#include <string>

#include "service/model/TabEntity.h"
#include "shell/CategoryId.h"
#include "uikit/UIGeometry.h"

namespace lvt {

class AudioSmallViewBase;
class BXHViewControllerBase;
class CategoryViewControllerBase;
class LoginServiceBase;
class PlaylistOfflineViewControllerBase;
class SettingViewControllerBase;
class SongInDeviceViewControllerBase;
class BaseViewController;
class DowloadingViewControllerBase;
class LoginViewControllerBase;
class PlayerMp3ViewControllerBase;
class PlaylistOfflineViewControllerBase;
class PopupDetailViewControllerBase;
class PopupDowloadViewControllerBase;
class SearchViewControllerBase;
class SongLikeServiceBase;
class TabAlbumNewViewControllerBase;
class TabHomeViewControllerBase;
class TabSongNewViewControllerBase;
class TabTopicViewControllerBase;

class ShellFactory {
  public:
    // Emptied by the process reset.
    static ShellFactory& shared();

    // Given the screen that makes it (its parent screen).
    std::function<std::shared_ptr<PlayerMp3ViewControllerBase>(const std::shared_ptr<BaseViewController>&)>
        playerMp3ViewController;
    std::function<std::shared_ptr<AudioSmallViewBase>(const UIKit::CGRect&)> audioSmallView;
    std::function<std::shared_ptr<DowloadingViewControllerBase>()> dowloadingViewController;
    std::function<std::shared_ptr<SearchViewControllerBase>()> searchViewController;
    std::function<std::shared_ptr<LoginViewControllerBase>()> loginViewController;
    std::function<std::shared_ptr<SongLikeServiceBase>()> songLikeService;
    // The main pager's pages, given their screen and descriptor.
    template <class Page>
    using PageMaker = std::function<std::shared_ptr<Page>(const std::shared_ptr<BaseViewController>&,
                                                          std::shared_ptr<TabEntity>)>;
    PageMaker<TabHomeViewControllerBase> tabHomeViewController;
    PageMaker<TabTopicViewControllerBase> tabTopicViewController;
    PageMaker<TabAlbumNewViewControllerBase> tabAlbumNewViewController;
    PageMaker<TabSongNewViewControllerBase> tabSongNewViewController;
    std::function<std::shared_ptr<PopupDetailViewControllerBase>()> popupDetailViewController;
    std::function<std::shared_ptr<PopupDowloadViewControllerBase>()> popupDowloadViewController;
    std::function<std::shared_ptr<PlaylistOfflineViewControllerBase>()> playlistOfflineViewController;

    // Null for an empty slot.
    std::shared_ptr<PlayerMp3ViewControllerBase> makePlayerMp3(
        const std::shared_ptr<BaseViewController>& parent) const;
    std::shared_ptr<AudioSmallViewBase> makeAudioSmallView(const UIKit::CGRect& frame) const;
    std::shared_ptr<DowloadingViewControllerBase> makeDowloadingViewController() const;
    std::shared_ptr<SongLikeServiceBase> makeSongLikeService() const;
    // A placeholder titled after the screen for an empty slot.
    std::shared_ptr<SearchViewControllerBase> makeSearchViewController() const;
    std::shared_ptr<LoginViewControllerBase> makeLoginViewController() const;

    // --- The left menu's screens and the account service -----------------------------------------------
    // A placeholder screen sets its menu key when its view loads and marks its row in the left menu.
    std::function<std::shared_ptr<LoginServiceBase>()> loginService;
    std::function<std::shared_ptr<SongInDeviceViewControllerBase>()> songInDeviceViewController;
    std::function<std::shared_ptr<BXHViewControllerBase>()> bxhViewController;
    std::function<std::shared_ptr<CategoryViewControllerBase>(
        CategoryId categoryId, const std::string& categoryValue, const std::string& menuValue,
        const std::string& menuName)>
        categoryViewController;
    std::function<std::shared_ptr<SettingViewControllerBase>()> settingViewController;

    // Null for an empty slot: session checks then end false and nothing is sent.
    std::shared_ptr<LoginServiceBase> makeLoginService() const;
    std::shared_ptr<PlaylistOfflineViewControllerBase> makePlaylistOfflineViewController() const;
    std::shared_ptr<SongInDeviceViewControllerBase> makeSongInDeviceViewController() const;
    std::shared_ptr<BXHViewControllerBase> makeBXHViewController() const;
    std::shared_ptr<CategoryViewControllerBase> makeCategoryViewController(CategoryId categoryId,
                                                                           const std::string& categoryValue,
                                                                           const std::string& menuValue,
                                                                           const std::string& menuName) const;
    std::shared_ptr<SettingViewControllerBase> makeSettingViewController() const;
    // A plain page titled after the descriptor for an empty slot.
    std::shared_ptr<TabHomeViewControllerBase> makeTabHome(const std::shared_ptr<BaseViewController>& parent,
                                                           const std::shared_ptr<TabEntity>& tab) const;
    std::shared_ptr<TabTopicViewControllerBase> makeTabTopic(
        const std::shared_ptr<BaseViewController>& parent, const std::shared_ptr<TabEntity>& tab) const;
    std::shared_ptr<TabAlbumNewViewControllerBase> makeTabAlbumNew(
        const std::shared_ptr<BaseViewController>& parent, const std::shared_ptr<TabEntity>& tab) const;
    std::shared_ptr<TabSongNewViewControllerBase> makeTabSongNew(
        const std::shared_ptr<BaseViewController>& parent, const std::shared_ptr<TabEntity>& tab) const;
    // Null for an empty slot: nothing opens.
    std::shared_ptr<PopupDetailViewControllerBase> makePopupDetail() const;
    std::shared_ptr<PopupDowloadViewControllerBase> makePopupDowload() const;
    std::shared_ptr<PlaylistOfflineViewControllerBase> makePlaylistChooser() const;
};

}  // namespace lvt
