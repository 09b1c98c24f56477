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

    std::weak_ptr<UIKit::UILabel> lblPosition;
    std::weak_ptr<UIKit::UILabel> lblSongNum;
    std::weak_ptr<UIKit::UILabel> lblSinger;
    std::shared_ptr<SongEntity> songE;
    std::optional<UIKit::IndexPath> rowIndex;

    void configure(const UIKit::IndexPath& indexPath, const std::shared_ptr<SongEntity>& song);

    static void registerInterfaceFile();
};

}  // namespace lvt
