#pragma once
// A tile of the home page's slider: the album's cover, darkened toward its lower edge, with the album
// name, the artist and the quality over it.

#include <memory>

#include "service/model/SongEntity.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace lvt {

class SliderCollectionViewCell : public UIKit::UICollectionViewCell {
  public:
    static inline const std::string kReuseIdentifier = "SliderCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    std::weak_ptr<UIKit::UIImageView> imgSong;
    std::weak_ptr<UIKit::UIView> viewBackgroundGradient;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblSingerName;
    std::weak_ptr<UIKit::UILabel> lblMusicBitrate;
    std::shared_ptr<SongEntity> songEntity;

    void awakeFromNib() override;
    void configure(const std::shared_ptr<SongEntity>& song);
    // Lays a clear-to-black shade at half opacity over the cover, sized as the cover is now.
    void addGradient();

    // The tile's interface file, at the slider's tile size.
    static void registerInterfaceFile();
};

}  // namespace lvt
