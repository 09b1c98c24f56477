#pragma once
// A numbered row of a stored song or video: title, singer and quality, with either the dot button
// (the local lists, configure) or the remove button (a playlist's songs, configureRemovable). The remove
// button asks for a confirmation and hands the answer to the owning screen, which removes the song
// from its playlist on OK.

#include <memory>
#include <optional>

#include "browse/OnEventClickCellProtocol.h"
#include "service/model/SongEntity.h"
#include "uikit/IndexPath.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class BaseViewController;

class SongTypeOfflineTableViewCell : public UIKit::UITableViewCell {
  public:
    static inline const std::string kRemoveQuestion =
        "Bạn có chắc chắn muốn xoá bài hát khỏi playlist này không";

    using UITableViewCell::UITableViewCell;

    std::weak_ptr<BaseViewController> baseViewController;
    std::weak_ptr<OnEventClickCellProtocol> onEventClickCellProtocol;

    // A stored song or video of the local lists: a video shows its quality ("720p").
    void configure(const UIKit::IndexPath& indexPath, const std::shared_ptr<SongEntity>& song);
    // A song of a playlist: the remove button, and always the audio bitrate.
    void configureRemovable(const UIKit::IndexPath& indexPath, const std::shared_ptr<SongEntity>& song);

    void btnDotTouchUpInside(UIKit::UIButton& sender);
    void btnRemoveTouchUpInside(UIKit::UIButton& sender);

    // The row's views, for its tests.
    std::shared_ptr<UIKit::UILabel> songNameLabel() const { return lblSongName.lock(); }
    std::shared_ptr<UIKit::UILabel> singerLabel() const { return lblSinger.lock(); }
    std::shared_ptr<UIKit::UILabel> qualityLabel() const { return lblMusicBitrate.lock(); }
    std::shared_ptr<UIKit::UILabel> positionLabel() const { return lblPosition.lock(); }
    std::shared_ptr<UIKit::UIButton> removeButton() const { return btnRemove.lock(); }
    std::shared_ptr<UIKit::UIButton> dotButton() const { return btnDot.lock(); }

    static void registerInterfaceFile();

  private:
    void fill(const UIKit::IndexPath& indexPath, const std::shared_ptr<SongEntity>& song, bool removable);

    std::shared_ptr<SongEntity> songE;
    std::optional<UIKit::IndexPath> rowIndex;

    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblSinger;
    std::weak_ptr<UIKit::UILabel> lblMusicBitrate;
    std::weak_ptr<UIKit::UILabel> lblPosition;
    std::weak_ptr<UIKit::UIButton> btnRemove;
    std::weak_ptr<UIKit::UIButton> btnDot;
};

}  // namespace lvt
