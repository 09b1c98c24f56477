#pragma once
// An album tile of the local album grid: the stored cover (else the album's cover URL, else the default
// artwork) over the album name, the artist and the number of songs.

#include <memory>
#include <optional>

#include "service/model/SongEntity.h"
#include "uikit/IndexPath.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace lvt {

class AlbumOfflineCollectionViewCell : public UIKit::UICollectionViewCell {
  public:
    static inline const std::string kReuseIdentifier = "AlbumOfflineCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    void configure(const std::optional<UIKit::IndexPath>& indexPath,
                   const std::shared_ptr<SongEntity>& album);

    // The tile's views, for its tests.
    std::shared_ptr<UIKit::UILabel> albumNameLabel() const { return lblAlbumName.lock(); }
    std::shared_ptr<UIKit::UILabel> singerLabel() const { return lblSinger.lock(); }
    std::shared_ptr<UIKit::UILabel> songCountLabel() const { return lblSongNum.lock(); }
    std::shared_ptr<UIKit::UIImageView> coverView() const { return imgViewSong.lock(); }

    static void registerInterfaceFile();

  private:
    std::shared_ptr<SongEntity> songE;
    std::optional<UIKit::IndexPath> rowIndex;

    std::weak_ptr<UIKit::UILabel> lblAlbumName;
    std::weak_ptr<UIKit::UILabel> lblSinger;
    std::weak_ptr<UIKit::UILabel> lblSongNum;
    std::weak_ptr<UIKit::UIImageView> imgViewSong;
};

}  // namespace lvt
