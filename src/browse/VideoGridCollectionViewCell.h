#pragma once
// A video tile of the home page's grid: the thumbnail with the view count and the duration on it, over
// the title and the singer.

#include <memory>

#include "service/model/SongEntity.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace lvt {

class VideoGridCollectionViewCell : public UIKit::UICollectionViewCell {
  public:
    static inline const std::string kReuseIdentifier = "VideoGridCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    std::weak_ptr<UIKit::UIImageView> imgSong;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblSingerName;
    std::weak_ptr<UIKit::UILabel> lblWatch;
    std::weak_ptr<UIKit::UILabel> lblTimer;

    void configure(const std::shared_ptr<SongEntity>& video);

    static void registerInterfaceFile();
};

}  // namespace lvt
