#pragma once
// A video tile of the home page's grid: the thumbnail with the view count and the duration on it, over
// the title and the singer.

#include <memory>

#include "browse/SongCellOutlets.h"
#include "service/model/SongEntity.h"
#include "uikit/UICollectionViewCell.h"

namespace lvt {

class VideoGridCollectionViewCell : public UIKit::UICollectionViewCell, public SongCellOutlets {
  public:
    static inline const std::string kReuseIdentifier = "VideoGridCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    void configure(const std::shared_ptr<SongEntity>& video);

    static void registerInterfaceFile();
};

}  // namespace lvt
