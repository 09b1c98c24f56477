#pragma once
// A numbered artist row of the local lists: the artist and how many songs the list holds of them.
// The row has no button; its table handles the tap.

#include <memory>
#include <optional>

#include "service/model/SongEntity.h"
#include "uikit/IndexPath.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class SingerOfflineTableViewCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;

    void configure(const UIKit::IndexPath& indexPath, const std::shared_ptr<SongEntity>& song);

    // The row's views, for its tests.
    std::shared_ptr<UIKit::UILabel> positionLabel() const { return lblPosition.lock(); }
    std::shared_ptr<UIKit::UILabel> songCountLabel() const { return lblSongNum.lock(); }
    std::shared_ptr<UIKit::UILabel> singerLabel() const { return lblSinger.lock(); }

    static void registerInterfaceFile();

  private:
    std::shared_ptr<SongEntity> songE;
    std::optional<UIKit::IndexPath> rowIndex;

    std::weak_ptr<UIKit::UILabel> lblPosition;
    std::weak_ptr<UIKit::UILabel> lblSongNum;
    std::weak_ptr<UIKit::UILabel> lblSinger;
};

}  // namespace lvt
