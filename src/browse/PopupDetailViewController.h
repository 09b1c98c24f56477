#pragma once
// The song action sheet: a header with the song's title above a grid of button tiles, three to a row.
// An online song or video offers like, add to an online playlist (songs only), download, share and,
// on a local-library screen with the player hidden, delete; a stored one offers like, add to or remove
// from an offline playlist (songs only), share and delete. The base screen makes one sheet, sets its
// screen and song and presents it; the list is rebuilt at every appearance.
//
// Like flips the song's flag at once and keeps the sheet up; every other button dismisses the sheet
// and acts once it has gone. Removals ask first, over the player when it is showing, else over the
// root navigation; their success message, the queue update and the library page reload follow only
// when a row really went.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/model/ButtonPopupEntity.h"
#include "shell/PopupDetailViewControllerBase.h"
#include "shell/SongPageDevice.h"
#include "tasks/Task.h"
#include "uikit/UICollectionView.h"
#include "uikit/UILabel.h"

namespace lvt {

class PlayerMp3ViewControllerBase;

class PopupDetailViewController : public PopupDetailViewControllerBase,
                                  public UIKit::UICollectionViewDataSource,
                                  public UIKit::UICollectionViewDelegateFlowLayout {
  public:
    using SongList = std::vector<std::shared_ptr<SongEntity>>;

    static inline const std::string kLike = "Yêu thích";
    static inline const std::string kAddOnline = "Thêm vào playlist \nonline";
    static inline const std::string kAddOffline = "Thêm vào playlist \noffline";
    static inline const std::string kRemoveOffline = "Xoá khỏi playlist \noffline";
    static inline const std::string kDownload = "Tải về";
    static inline const std::string kShare = "Chia sẻ";
    static inline const std::string kDelete = "Xoá bài hát";
    static inline const std::string kLikedImage = "img_like_pink_active";
    static inline const std::string kNotLikedImage = "img_like_black";

    static inline const std::string kNotSignedIn = "Bạn chưa đăng nhập";
    static inline const std::string kDeleted = "Xóa bài hát thành công!";
    static inline const std::string kAskRemoveFromPlaylist =
        "Bạn có chắc chắn muốn xoá bài hát khỏi playlist này không";
    // The dialog's lines take HTML: the break goes as <br>.
    static inline const std::string kAskDelete =
        "Bạn có chắc muốn xóa bài hát này không?<br> Bài hát cũng sẽ được xóa khỏi mọi playlist!";
    static inline const std::string kAskDeleteFromHistory =
        "Bạn có chắc muốn xóa bài hát này khỏi lịch sử không?";
    static inline const std::string kAskDeleteFromLikes =
        "Bạn có chắc muốn xóa bài hát này khỏi yêu thích không?";

    static constexpr UIKit::CGFloat kTileHeight = 66;
    static constexpr UIKit::CGFloat kHeaderHeight = 50;

    PopupDetailViewController();
    explicit PopupDetailViewController(const UIKit::NSCoder& coder);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The header and the buttons of songE, then its like state.
    void buildButtons();
    // Reads whether songE is a favourite into its flag and the like tile.
    void refreshLikeButton();
    // The like tile as songE's flag says.
    void showLikeButton();
    void onSelectButton(const UIKit::IndexPath& indexPath);
    // Likes songE, or unlikes it when it is liked: its flag and the tile flip at once, and the service's
    // reply draws the tile again from the favourites.
    void toggleLike();
    void shareWebLink();
    void removeFromOfflinePlaylist();
    void deleteFromLibrary();

    long numberOfItemsInSection(UIKit::UICollectionView& collection, long section) override;
    std::shared_ptr<UIKit::UICollectionViewCell> cellForItemAt(UIKit::UICollectionView& collection,
                                                               const UIKit::IndexPath& indexPath) override;
    std::optional<UIKit::CGSize> sizeForItemAt(UIKit::UICollectionView& collection,
                                               const UIKit::IndexPath& indexPath) override;
    void didSelectItemAt(UIKit::UICollectionView& collection, const UIKit::IndexPath& indexPath) override;

    // The identity a favourite is known by: a stored song's music id (none for a device-library song,
    // whose music id is blank or "0"), an online item's key id; none when it has no digits.
    static std::optional<std::string> likeKey(const SongEntity& song);

    // The queue without the entries whose key id is `key` (a blank key matches nothing), and the index
    // to play in it: the playing entry's new place when it stays, else the entry now at its old place,
    // clamped to the last; none for an empty queue.
    struct QueueAfterRemoval {
        SongList queue;
        std::size_t removed = 0;
        std::optional<int> index;
        bool playingStays = false;
    };
    static QueueAfterRemoval removeFromQueue(const SongList& queue, int indexPlaying, const std::string& key);

    // The sheet's views and like button, for its tests.
    std::shared_ptr<UIKit::UICollectionView> buttonGrid() const { return collectionView.lock(); }
    std::shared_ptr<UIKit::UILabel> songNameLabel() const { return lblSongName.lock(); }
    const std::shared_ptr<ButtonPopupEntity>& likeButton() const { return buttonLikeE; }

    static void registerInterfaceFile();

  private:
    // Every tile: a third of the screen's width less one point, 66 high.
    UIKit::CGSize cgSize;
    std::vector<std::shared_ptr<ButtonPopupEntity>> buttonPopupArrayEntity;
    std::shared_ptr<ButtonPopupEntity> buttonAddPlaylistOnlineE;
    std::shared_ptr<ButtonPopupEntity> buttonAddPlaylistOfflineE;
    std::shared_ptr<ButtonPopupEntity> buttonDeletePlaylistOfflineE;
    std::shared_ptr<ButtonPopupEntity> buttonDownload;
    std::shared_ptr<ButtonPopupEntity> buttonShareE;
    std::shared_ptr<ButtonPopupEntity> buttonDeleteE;

    std::shared_ptr<ButtonPopupEntity> addButton(const std::string& image, const std::string& title,
                                                 ButtonFuntion function);
    void act(ButtonFuntion function, const std::shared_ptr<SongEntity>& song);
    // The view removal dialogs lie over: the player's while it shows, else the root navigation's.
    static std::shared_ptr<UIKit::UIView> dialogHost();
    void deleteConfirmed(const std::shared_ptr<SongEntity>& song, bool playerShown, SongPageDevice page);
    // After a removal went: the queue update (when asked), the library pages' reload and the message.
    void removed(const SongEntity& song, bool playerShown, bool queueToo);
    // A message over the player while it shows, else over the app.
    static void tell(bool playerShown, const std::string& text);
    // Removes the song from the player's queue and plays on as decided.
    void updateQueue(const SongEntity& song);
    // Reloads the presenting local-library screen's pages of the song's kind: videos at 1; songs at 0,
    // with the album grid at 2 and the list at 3 when it has them.
    void reloadLibraryPages(const SongEntity& song);

    std::weak_ptr<UIKit::UICollectionView> collectionView;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::shared_ptr<ButtonPopupEntity> buttonLikeE;
    // The like button's taps so far: only the latest one's reply draws the heart again.
    unsigned likeTaps_ = 0;
};

}  // namespace lvt
