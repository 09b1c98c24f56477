#pragma once
// The base of every full screen. It gives each screen the same frame: the navigation header (home, back
// or search) over a gradient bar, the mini-player slot at the bottom, moving the view or its scroll view
// out of the keyboard's way, the no-connection view, the sign-in and search pushes, the song pop-ups, the
// once-per-launch upgrade check with its dialog, and the portrait lock while a screen is visible. Its
// ScreenPlayback plays songs and hands the one shared player and mini-player bar from screen to screen.
// Screens load their view from the interface file named after their class.
//
// A screen that hosts the mini player sets isHaveAutoSmallView and viewPlayMp3BottomParent (a slot view
// with a height constraint "viewPlayerMp3BottomHeightConstraints" on itself) in its viewDidLoad; a
// screen shown as a pop-up sets isPopup before the base viewDidLoad runs.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "service/ServiceHttpClient.h"
#include "service/UpgradeService.h"
#include "service/model/PlaylistEntity.h"
#include "service/model/SongEntity.h"
#include "service/model/SongListenEntity.h"
#include "shell/ListentType.h"
#include "shell/OnPlaybackAutoSmallProtocol.h"
#include "shell/OnRefeshDataProtocol.h"
#include "shell/OnViewControllerReturnResultProtocol.h"
#include "shell/OnloadDataFinishProtocol.h"
#include "shell/PopupDetailSongProtocol.h"
#include "tasks/Task.h"
#include "ui/BackHeaderView.h"
#include "ui/CheckConnectView.h"
#include "ui/HomeHeaderView.h"
#include "ui/Presenter.h"
#include "ui/ProcessView.h"
#include "ui/SearchHeaderView.h"
#include "uikit/UINib.h"
#include "uikit/UIViewController.h"

namespace lvt {

class AppDelegate;
class AudioSmallViewBase;
class PlayerMp3ViewControllerBase;
class PopupDetailViewControllerBase;
class PopupDowloadViewControllerBase;
class ScreenPlayback;
class SongLikeServiceBase;

enum class HeaderType { none = 0, home_bar = 1, back_bar = 2, search_bar = 3 };

class BaseViewController : public UIKit::UIViewController,
                           public MenuHeaderProtocol,
                           public BackHeaderProtocol,
                           public OnPlaybackAutoSmallProtocol,
                           public PopupDetailSongProtocol {
  public:
    static inline const std::string kMiniPlayerHeightConstraint = "viewPlayerMp3BottomHeightConstraints";
    static constexpr UIKit::CGFloat kMiniPlayerHeight = 50;

    // The views of a full screen's interface file: `content` filling the screen above the mini-player
    // slot at the bottom (the slot carries the height constraint named kMiniPlayerHeightConstraint).
    struct ScreenViews {
        std::shared_ptr<UIKit::UIView> root;
        std::shared_ptr<UIKit::UIView> slot;
    };
    static ScreenViews layOutOverMiniPlayerSlot(const std::shared_ptr<UIKit::UIView>& content);
    // Registers the interface file of Screen: the content `build(screen)` makes (connecting the screen's
    // outlets in it; the screen is null when the file has no Screen owner) over the mini-player slot,
    // which becomes the screen's `slot` outlet.
    template <class Screen, class Build>
    static void registerOverMiniPlayerSlot(std::weak_ptr<UIKit::UIView> Screen::*slot, Build build) {
        UIKit::UINib::registerOwned<Screen>(
            [slot, build = std::move(build)](const std::shared_ptr<Screen>& screen) {
                auto content = build(screen);
                auto views = layOutOverMiniPlayerSlot(content);
                if (screen)
                    (*screen).*slot = views.slot;
                return views.root;
            });
    }
    // As above, for a new empty Content as the content, which becomes the screen's `outlet`.
    template <class Screen, class Content>
    static void registerOverMiniPlayerSlot(std::weak_ptr<UIKit::UIView> Screen::*slot,
                                           std::weak_ptr<Content> Screen::*outlet) {
        registerOverMiniPlayerSlot(
            slot,
            [outlet](const std::shared_ptr<Screen>& screen) {
                auto content = UIKit::make<Content>();
                if (screen)
                    (*screen).*outlet = content;
                return content;
            });
    }
    static constexpr UIKit::CGFloat kMiniPlayerNotchHeight = 70;

    // The interface file is the class's own name unless one is given.
    explicit BaseViewController(std::optional<std::string> nibName = std::nullopt);
    // From an archive: the screen width stays 0.
    explicit BaseViewController(const UIKit::NSCoder& coder);

    std::string menuValue = "home";
    std::weak_ptr<OnRefeshDataProtocol> onRefeshDataProtocol;
    std::weak_ptr<OnViewControllerReturnResultProtocol> onViewControllerReturnResultProtocol;
    // The pager pages of this screen, in page order.
    std::vector<std::weak_ptr<OnloadDataFinishProtocol>> listOnloadDataFinishProtocol;
    // The registry, held weakly: it holds the long-lived screens.
    std::weak_ptr<AppDelegate> appDelegate;
    std::shared_ptr<HomeHeaderView> homeNavBar;
    std::shared_ptr<BackHeaderView> backNavBar;
    std::shared_ptr<SearchHeaderView> searchNavBar;
    HeaderType headerType = HeaderType::none;
    // The screen's own overlay, on its view: what it shows goes at once with the screen (popped,
    // dismissed). A message meant to outlive the screen (one shown as it closes) goes on appOverlay().
    std::shared_ptr<ProcessView> processView;
    std::shared_ptr<CheckConnectView> checkConnectView;
    // The song action sheet and the download pop-up, made at first use.
    std::shared_ptr<PopupDetailViewControllerBase> popupDetailViewController;
    std::shared_ptr<PopupDowloadViewControllerBase> popupDowloadViewController;
    std::weak_ptr<UIKit::UIView> viewPlayMp3BottomParent;
    bool isHaveAutoSmallView = false;
    UIKit::CGFloat bottomSafeHeight = 0;

    // An invisible full-screen presentation: the player is preloaded with it, pop-ups that dim the
    // screen themselves are shown with it.
    const std::shared_ptr<Presenter> presenterPlayerMp3Hidden;
    // Full screen height from the top, sliding up, over `background` at `opacity`.
    static std::shared_ptr<Presenter> fullScreenPresenter(const UIKit::UIColor& background, float opacity);
    // The song action sheet's and the download pop-up's, sitting on the bottom edge above the home
    // indicator of the current screen.
    static std::shared_ptr<Presenter> presenterPopupDetail();
    static std::shared_ptr<Presenter> presenterPopupDowload();

    // --- Process-wide state ---------------------------------------------------------------------------
    static std::shared_ptr<PlayerMp3ViewControllerBase> sharedPlayerMp3();
    static std::shared_ptr<AudioSmallViewBase> sharedAudioSmallView();
    // The screen (not a pop-up) that most recently loaded or appeared.
    static std::shared_ptr<BaseViewController> currentBaseViewController();
    static bool isPlaybackStarted();
    static void setPlaybackStarted(bool started);
    static bool isUpgradeChecked();

    // --- Life cycle -----------------------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // A screen leaving its navigation controller takes its loading indicator with it.
    void willMoveToParent(const std::shared_ptr<UIKit::UIViewController>& parent) override;
    bool prefersStatusBarHidden() const override { return false; }

    // --- Headers --------------------------------------------------------------------------------------
    virtual void applyNavigationBarBackground();
    virtual void setupHomeHeader();
    virtual void setupBackHeader(bool hideSearch);
    void menuTapped(UIKit::UIButton& sender) override;
    void searchTapped(UIKit::UIButton& sender) override;
    void onBackTapped() override;
    void onHomeTapped() override;
    void onSearchTapped() override;
    void pushSearch();
    void popScreen();

    // --- Playback (the screen's ScreenPlayback does the work) -----------------------------------------
    std::shared_ptr<ScreenPlayback> playback();
    // The one entry that starts audio playback; see ScreenPlayback::playSong.
    void playSong(const std::shared_ptr<SongEntity>& song, ListentType listentType,
                  const std::optional<SongList>& songList, bool presentPlayer, bool rebuildShuffle,
                  const std::optional<std::string>& artistKey = std::nullopt);
    void presentPlayer();
    void actionShowPopupMp3Player(UIKit::UIGestureRecognizer& sender);
    // The mini player's buttons.
    void next() override;
    void previous() override;
    void playPause() override;
    // Not connected, connection lost or host unreachable; a cancellation is not one.
    static bool isNoConnectionError(const Foundation::NSError& error);

    // --- Song pop-ups ---------------------------------------------------------------------------------
    // Presented by the full-screen player while it is on screen, by this screen otherwise.
    void showPopupDetailSong(const std::shared_ptr<SongEntity>& song);
    void onSongDetailReply(const Tasks::Task<std::string>& task, const std::shared_ptr<SongEntity>& song);
    void showPopupDownload(const std::shared_ptr<SongEntity>& song) override;
    // The same, always presented by this screen.
    void presentPopupDownload(const std::shared_ptr<SongEntity>& song) override;
    void shareSong(const std::string& link) override;
    void showAddToPlaylist(const std::shared_ptr<SongEntity>& song) override;
    void addSongToPlaylist(const std::shared_ptr<PlaylistEntity>& playlist,
                           const std::shared_ptr<SongEntity>& song,
                           const std::shared_ptr<ProcessView>& overlay);
    void onAddToOnlinePlaylistReply(const Tasks::Task<Json>& task,
                                    const std::shared_ptr<ProcessView>& overlay);

    // --- Keyboard -------------------------------------------------------------------------------------
    virtual void keyboardWillShowNotification(const Foundation::Notification& notification);
    virtual void keyboardWillHideNotification(const Foundation::Notification& notification);
    virtual void shiftViewForField(const std::shared_ptr<UIKit::UIView>& field,
                                   const Foundation::Notification& notification);
    virtual void animateViewFrame(bool up);

    // --- Other screens --------------------------------------------------------------------------------
    // Shows the no-connection view over `view`; when it comes back after its retry failed, a short
    // toast tells the listener so (the view alone would look as before the tap).
    void showCheckConnectView(const std::shared_ptr<UIKit::UIView>& view);
    // Takes the no-connection view away for a load its "Thử lại" asked for.
    void removeCheckConnectViewForRetry();
    static constexpr const char* kRetryFailedText = "Vẫn chưa có kết nối internet, vui lòng thử lại sau";
    void pushLoginOnMainQueue();

    // --- Upgrade check --------------------------------------------------------------------------------
    void handleUpgradeCheck(const Tasks::Task<UpgradeInfo>& task, bool isManual, bool showLatestToast);
    virtual void showUpgradeUrlDialog(const std::string& urlUpgrade, const std::string& version,
                                      bool isManual);
    virtual void showUpgradeStoreDialog(const std::string& version, bool isManual);
    // The store page of the app with this id; empty for a blank id.
    static std::string appStoreLink(const std::string& appId);

    // Whether the current screen's registry reports a notched phone.
    static bool currentScreenHasNotch();

    // For tests.
    UIKit::CGFloat keyboardScrollAmount() const { return scroll_amount; }
    bool isViewMovedUp() const { return moveViewUp; }
    const std::shared_ptr<SongListenEntity>& downloadListenInfo() const { return songListenEntityDownload; }

  protected:
    // The registry's root navigation controller, or null.
    std::shared_ptr<UIKit::UINavigationController> rootNavigationController() const;
    // The app's one overlay, over every screen: for a message shown as this screen closes, which is to
    // be read after it has gone. Else (no app) the screen's own.
    std::shared_ptr<ProcessView> appOverlay() const;

    bool isPopup = false;

  private:
    UIKit::CGFloat screenWidth = 0;
    UIKit::CGFloat scroll_amount = 0;
    bool moveViewUp = false;
    // The listen information the action sheet was last opened with.
    std::shared_ptr<SongListenEntity> songListenEntityDownload;
    UIKit::CGFloat topSafeHeight = 0;
    // The no-connection view went for a retry: should it come back, the retry failed.
    bool retryingConnection_ = false;

    // The shared player when it is on screen (by the flag given), else this screen.
    std::shared_ptr<UIKit::UIViewController> popupPresenter(bool byDidAppear);
    void presentDetailSheet(const std::shared_ptr<SongEntity>& song);
    void presentDownload(const std::shared_ptr<SongEntity>& song,
                         const std::shared_ptr<UIKit::UIViewController>& by);
    void setHeaderDelegates();
    void showUpgradeDialog(const std::string& version, bool isManual, std::function<void()> onConfirm);

    Foundation::ObserverBag observers_;
    std::shared_ptr<ScreenPlayback> playback_;
};

}  // namespace lvt
