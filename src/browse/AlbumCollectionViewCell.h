#pragma once
// An album tile of the online album grid: the cover over the album name, the artist and the quality.

#include <memory>

#include "browse/SongCellOutlets.h"
#include "service/model/SongEntity.h"
#include "uikit/UICollectionViewCell.h"

namespace lvt {

class BaseViewController;

class AlbumCollectionViewCell : public UIKit::UICollectionViewCell, public SongCellOutlets {
  public:
    static inline const std::string kReuseIdentifier = "AlbumCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    void configure(const std::shared_ptr<BaseViewController>& screen,
                   const std::shared_ptr<SongEntity>& album);

    static void registerInterfaceFile();

  private:
    std::weak_ptr<BaseViewController> baseViewController;
    std::shared_ptr<SongEntity> entity;
};

}  // namespace lvt
