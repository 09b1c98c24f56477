#pragma once
// A tile of the home page's slider: the album's cover, darkened toward its lower edge, with the album
// name, the artist and the quality over it.

#include <memory>

#include "browse/SongCellOutlets.h"
#include "service/model/SongEntity.h"
#include "uikit/UICollectionViewCell.h"

namespace lvt {

class SliderCollectionViewCell : public UIKit::UICollectionViewCell, public SongCellOutlets {
  public:
    static inline const std::string kReuseIdentifier = "SliderCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    void awakeFromNib() override;
    void configure(const std::shared_ptr<SongEntity>& song);
    // Lays a clear-to-black shade at half opacity over the cover, sized as the cover is now.
    void addGradient();

    // The tile's interface file, at the slider's tile size.
    static void registerInterfaceFile();

  private:
    std::weak_ptr<UIKit::UIView> viewBackgroundGradient;

    std::shared_ptr<SongEntity> songEntity;
};

}  // namespace lvt
