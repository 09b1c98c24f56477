#pragma once
// The one screen that lists playlists, in one of three modes: the signed-in user's playlists on the
// service (online), the playlists of the local library (offline), or the playlists the service groups
// under a topic, as a grid of tiles that play when tapped (topic). Online and offline playlists can be
// created, renamed and deleted (the rows ask for the name and the confirmation), opened, and in edit
// mode filled with songs. With isAddToPlaylistMode the screen is a full-height chooser: a tapped
// playlist goes to onChoosePlaylistHandler and the sheet closes.
//
// The opener sets the mode fields before the view loads:
//   auto screen = UIKit::make<PlaylistOfflineViewController>();
//   screen->playlistType = PlaylistType::topic;
//   screen->themeId = topic->keyUrl;
//   navigation->pushViewController(screen, true);

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/PopupAddPlaylistViewController.h"
#include "service/model/PlaylistEntity.h"
#include "shell/OnViewControllerReturnResultProtocol.h"
#include "shell/PlaylistOfflineViewControllerBase.h"
#include "tasks/Task.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UICollectionView.h"
#include "uikit/UILabel.h"
#include "uikit/UIRefreshControl.h"
#include "uikit/UITableView.h"

namespace lvt {

class PlaylistOfflineViewController : public PlaylistOfflineViewControllerBase,
                                      public OnViewControllerReturnResultProtocol,
                                      public UIKit::UITableViewDataSource,
                                      public UIKit::UITableViewDelegate,
                                      public UIKit::UICollectionViewDataSource,
                                      public UIKit::UICollectionViewDelegateFlowLayout {
  public:
    using PlaylistList = std::vector<std::shared_ptr<PlaylistEntity>>;

    static inline const std::string kSignInToListText = "Bạn phải đăng nhập mới xem được danh sách playlist";
    static inline const std::string kSignInToEditText = "Bạn phải đăng nhập mới thêm được playlist";
    static inline const std::string kSignInToPlayText = "Bạn phải đăng nhập mới xem được playlist";
    static inline const std::string kBlankNameText = "Bạn chưa nhập tên playlist.";
    static inline const std::string kNameTakenText = "Tên playlist đã tồn tại, xin vui lòng chọn tên mới.";
    static inline const std::string kInsertFailedText =
        "Có lỗi trong khi thêm mới playlist, xin vui lòng thử lại.";
    static inline const std::string kEditOnText = "Hoàn thành";
    static inline const std::string kEditOffText = "Chỉnh sửa";
    static constexpr int kNameMaxLength = 70;

    PlaylistOfflineViewController();

    std::weak_ptr<UIKit::UITableView> tableViewPlaylist;
    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
    std::weak_ptr<UIKit::UIView> btnCreate;
    std::weak_ptr<UIKit::UIView> btnUpdate;
    std::weak_ptr<UIKit::UILabel> lblPlaylistCount;
    std::weak_ptr<UIKit::UICollectionView> collectionViewPlaylistOfTopic;
    std::weak_ptr<UIKit::UIView> btnBack;
    std::weak_ptr<UIKit::UILabel> lblEditMode;
    std::weak_ptr<UIKit::UIView> viewCreate;
    std::weak_ptr<UIKit::NSLayoutConstraint> heightContraintViewCreate;
    std::weak_ptr<UIKit::NSLayoutConstraint> btnBackWidthConstraint;
    // Stays empty: names are asked for through the input dialog.
    std::shared_ptr<PopupAddPlaylistViewController> popupAddPlaylistViewController;
    PlaylistList playlistArrayEntity;
    bool isEditMode = false;
    std::string themeId;
    const UIKit::CGSize cgSizeAlbum;
    bool isShowRefeshLayout = true;
    const std::shared_ptr<UIKit::UIRefreshControl> refreshControl;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void reloadPlaylists(bool showLoading);
    void configureBackButton();
    void showCreatePlaylistDialog();
    void saveOnlinePlaylist(bool isEdit, const std::shared_ptr<PlaylistEntity>& playlist,
                            const std::string& title);
    void deleteOnlinePlaylist(const std::shared_ptr<PlaylistEntity>& playlist,
                              const std::optional<UIKit::IndexPath>& indexPath);
    void toggleEditMode();
    void loadOnlinePlaylists(bool showLoading);
    void playPlaylist(const std::shared_ptr<PlaylistEntity>& playlist);

    void btnBackTouchUpInside(UIKit::UIButton& sender);
    void onReturnResult(bool isSuccess) override;

    // Where the dialogs of the screen and of its rows go: the screen's own view in chooser mode, the
    // root controller's view otherwise.
    std::shared_ptr<UIKit::UIView> dialogHost();
    // A toast on the screen's overlay (2 seconds, touches pass).
    void showToast(const std::string& text);
    // A toast said as the screen closes, read over the screen it goes back to.
    void showToastAsItCloses(const std::string& text);

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;
    long numberOfItemsInSection(UIKit::UICollectionView& collection, long section) override;
    std::shared_ptr<UIKit::UICollectionViewCell> cellForItemAt(UIKit::UICollectionView& collection,
                                                               const UIKit::IndexPath& indexPath) override;
    std::optional<UIKit::CGSize> sizeForItemAt(UIKit::UICollectionView& collection,
                                               const UIKit::IndexPath& indexPath) override;
    void didSelectItemAt(UIKit::UICollectionView& collection, const UIKit::IndexPath& indexPath) override;
    void scrollViewDidEndDragging(UIKit::UIScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(UIKit::UIScrollView& scrollView) override;

    static void registerInterfaceFile();

  private:
    std::weak_ptr<UIKit::NSLayoutConstraint> viewPlayMp3BottomHeightConstraint;

    // The playlist at a row or tile index, or null beyond the list.
    std::shared_ptr<PlaylistEntity> playlistAt(long index) const;
    void showCount();
    void endLoading();
    // Sends a create, rename or delete command; a completed one reloads the list.
    void sendCommand(const std::string& url, bool isDelete);
    // Shows the indicator until the reply; a reply that came hands its text to `play`.
    void playReply(const Tasks::Task<std::string>& request,
                   std::function<void(PlaylistOfflineViewController&, const std::string&)> play);
    // Whether a user with a non-blank session id is signed in (its profile refreshed first).
    static bool hasSession();

    // Each server reload takes the next number; a reply applies only while its number is the latest.
    uint64_t reloadGeneration_ = 0;
};

}  // namespace lvt
