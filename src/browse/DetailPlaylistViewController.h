#pragma once
// The songs of one of the user's playlists: an online playlist kept by the service (needs a signed-in
// user) or an offline one kept in the local library. A tap plays the list from the tapped song; a row's
// remove button takes the song out of the playlist after a confirmation; the add control opens the
// multi-select sheet to add songs; pulling down reloads. Leaving the screen tells the opener, which
// reloads its playlists.
//
//   auto detail = make<DetailPlaylistViewController>(playlist, PlaylistType::online);
//   detail->onViewControllerReturnResultProtocol = playlistsScreen;
//   navigation->pushViewController(detail, true);

#include <memory>
#include <string>
#include <vector>

#include "browse/OnEventClickCellProtocol.h"
#include "service/model/PlaylistEntity.h"
#include "service/model/SongEntity.h"
#include "shell/BaseViewController.h"
#include "shell/PlaylistType.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UIRefreshControl.h"
#include "uikit/UITableView.h"

namespace lvt {

class DetailPlaylistViewController : public BaseViewController,
                                     public UIKit::UITableViewDataSource,
                                     public UIKit::UITableViewDelegate,
                                     public OnEventClickCellProtocol {
  public:
    using SongList = std::vector<std::shared_ptr<SongEntity>>;

    static inline const std::string kNotSignedIn = "Bạn phải đăng nhập mới thêm được playlist";
    static inline const std::string kRemoved = "Xóa bài hát thành công!";
    static inline const std::string kScreenName = "Màn hình playlist chi tiết";

    DetailPlaylistViewController(std::shared_ptr<PlaylistEntity> playlist, PlaylistType playlistType);

    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
    std::weak_ptr<UIKit::UITableView> tableView;
    std::weak_ptr<UIKit::UIButton> viewCreate;
    std::shared_ptr<PlaylistEntity> playlistE;
    SongList songEntityArray;
    const std::shared_ptr<UIKit::UIRefreshControl> refreshControl;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // Keeps the content between the navigation bar and the mini-player slot.
    void viewDidLayoutSubviews() override;

    // Empties the list and fills it again from the playlist's source.
    void reloadSongs(bool showLoading);
    void viewCreateTouchUpInside(UIKit::UIButton& sender);
    // Asks the service to take each song out of the online playlist; each reply reloads the list.
    void removeOnlineSongs(const std::string& playlistId, const std::string& playlistTitle,
                           const SongList& songs);

    void deleteSong(const Tasks::Task<bool>& answer, const std::shared_ptr<SongEntity>& song,
                    const UIKit::IndexPath& indexPath) override;

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;
    void scrollViewDidEndDragging(UIKit::UIScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(UIKit::UIScrollView& scrollView) override;

    // The song count, for the screen's tests.
    std::shared_ptr<UIKit::UILabel> songCountLabel() const { return lblSongCount.lock(); }

    static void registerInterfaceFile();

  private:
    PlaylistType playlisType;

    std::weak_ptr<UIKit::UIView> content_;

    void showSongs(const SongList& songs);
    void reloadTable();
    void endLoading();

    bool isShowRefeshLayout = true;

    std::weak_ptr<UIKit::UILabel> lblSongCount;
};

}  // namespace lvt
