#pragma once
// A row of the player's queue and artist lists: title and singer, a play-state image (a looping wave
// while the song plays, a still one otherwise; the title in the accent colour while it is the playing
// song) and a dot button that opens the song's action sheet.

#include <memory>
#include <string>

#include "service/model/SongEntity.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class SongTypePlayListMp3TableViewCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;
    static constexpr UIKit::CGFloat kRowHeight = 50;

    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblSingerName;
    std::weak_ptr<UIKit::UIView> viewImage;

    // The song marked by its own flags (the queue's entries carry them).
    void configure(const std::shared_ptr<SongEntity>& song);
    // The song marked as the playing one (its wave still where `still`), or not.
    void configure(const std::shared_ptr<SongEntity>& song, bool playing, bool still);
    void btnDotTouchUpInside(UIKit::UIButton& sender);

    static void registerInterfaceFile();

  private:
    std::shared_ptr<SongEntity> entity;
};

}  // namespace lvt
