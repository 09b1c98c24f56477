#pragma once
// The local library screen: one of the user's own lists on two pages, songs (position 0) and videos
// (position 1). The opener picks the list before the view loads: downloads and device songs (offline),
// the service's listening history (history) or the favourites (like). Each appearance ends on the song
// page; pulling down either page reloads both. The pager's edit button opens the multi-select list for
// the page in front. The pop-ups of a stored song or video hand their actions back here: add a song to
// an offline playlist through the playlist chooser, or remove a song or video after a confirmation.
//
//   auto screen = UIKit::make<SongInDeviceViewController>();
//   screen->songPageDevice = SongPageDevice::history;
//   navigation->pushViewController(screen, true);

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "library/OnEventPopupMp3OfflineProtocol.h"
#include "library/ParentPlaylistTabViewController.h"
#include "library/PopupDetailMp3OfflineViewController.h"
#include "players/OnEventPopupVideoOfflineProtocol.h"
#include "players/PopupDetailVideoOfflineViewController.h"
#include "service/model/PlaylistEntity.h"
#include "service/model/TabEntity.h"
#include "shell/OnRefeshDataProtocol.h"
#include "shell/SongInDeviceViewControllerBase.h"
#include "ui/Presenter.h"

namespace lvt {

class SongInDeviceViewController : public SongInDeviceViewControllerBase,
                                   public OnRefeshDataProtocol,
                                   public OnEventPopupVideoOfflineProtocol,
                                   public OnEventPopupMp3OfflineProtocol {
  public:
    static inline const std::string kAlreadyInPlaylistText =
        "Bài hát đã có trong playlist! xin vui lòng chọn bài khác.";
    static inline const std::string kAddedText = "Thêm vào playlist thành công!";
    static inline const std::string kSongRemovedText = "Xóa bài hát thành công!";
    static inline const std::string kVideoRemovedText = "Xóa video thành công!";
    static inline const std::string kRemoveSongQuestion = "Bạn có chắc muốn xóa bài hát này không?";
    static inline const std::string kRemoveEverywhereNote = "Bài hát cũng sẽ được xóa khỏi mọi playlist!";
    static inline const std::string kRemoveVideoQuestion = "Bạn có chắc muốn xóa video này không?";

    SongInDeviceViewController();

    std::vector<std::shared_ptr<UIKit::UIViewController>> tabViewController;
    std::shared_ptr<ParentPlaylistTabViewController> parentPlaylistTabViewController;
    std::shared_ptr<PopupDetailMp3OfflineViewController> popupDetailMp3OfflineViewController;
    std::shared_ptr<PopupDetailVideoOfflineViewController> popupDetailVideoOfflineViewController;
    const std::shared_ptr<Presenter> presenterPopupDetailMp3Offline;
    const std::shared_ptr<Presenter> presenterPopupDetailVideoOffline;

    // The menu key and the screen name of a page kind; empty for none and playlist.
    static std::string menuKey(SongPageDevice page);
    static std::string screenName(SongPageDevice page);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void setupPages();

    void onRefeshData() override;
    void addToPlaylist(const std::shared_ptr<SongEntity>& song) override;
    void removeSong(const std::shared_ptr<SongEntity>& song) override;
    void removeVideo(const std::shared_ptr<SongEntity>& song) override;

    static void registerInterfaceFile();

  private:
    // The favourites page follows the unlikes: one made anywhere (the song's sheet, the player, the
    // chooser) reloads its pages from the service as soon as the service has taken it.
    void observeFavourites();
    Foundation::ObserverBag favouritesObservers_;

    void addChosenSong(const std::shared_ptr<PlaylistEntity>& playlist,
                       const std::shared_ptr<SongEntity>& song);
    void confirmRemoval(const std::shared_ptr<SongEntity>& song, bool isVideo);
    void removeConfirmed(const std::shared_ptr<SongEntity>& song, bool isVideo);
    void reloadPage(std::size_t position);
    void showToast(const std::string& text, double seconds);

    std::weak_ptr<UIKit::UIView> mainView;
    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
    std::vector<std::shared_ptr<TabEntity>> tabList;
};

}  // namespace lvt
