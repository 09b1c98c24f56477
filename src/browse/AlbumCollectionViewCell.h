#pragma once
// An album tile of the online album grid: the cover over the album name, the artist and the quality.

#include <memory>

#include "service/model/SongEntity.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace lvt {

class BaseViewController;

class AlbumCollectionViewCell : public UIKit::UICollectionViewCell {
  public:
    static inline const std::string kReuseIdentifier = "AlbumCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    std::weak_ptr<UIKit::UIImageView> imgSong;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblSingerName;
    std::weak_ptr<UIKit::UILabel> lblMusicBitrate;
    std::weak_ptr<BaseViewController> baseViewController;
    std::shared_ptr<SongEntity> entity;

    void configure(const std::shared_ptr<BaseViewController>& screen,
                   const std::shared_ptr<SongEntity>& album);

    static void registerInterfaceFile();
};

}  // namespace lvt
