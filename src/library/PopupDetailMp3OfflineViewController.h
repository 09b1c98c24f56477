#pragma once
// The small sheet of a stored song: its title, an add-to-playlist row and a remove row. It does no work
// itself: the add row hands the song to the delegate and stays up (the delegate closes it); the remove
// row closes the sheet, then hands the song to the delegate. Without a delegate or a song the rows do
// nothing.

#include <memory>

#include "library/OnEventPopupMp3OfflineProtocol.h"
#include "players/StoredItemSheetViewController.h"

namespace lvt {

class PopupDetailMp3OfflineViewController : public StoredItemSheetViewController {
  public:
    static constexpr UIKit::CGFloat kHeight = 156;

    PopupDetailMp3OfflineViewController();

    std::weak_ptr<OnEventPopupMp3OfflineProtocol> onEventPopupMp3OfflineProtocol;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UIView> viewAddPlaylist;

    void viewDidLoad() override;
    void btnAddPlaylistMp3TouchUpInside();
    void btnRemoveMp3TouchUpInside();

    static void registerInterfaceFile();
};

}  // namespace lvt
