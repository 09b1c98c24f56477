#pragma once
// A chart tile of the home page: the chart's banner with its name.

#include <memory>

#include "service/model/BXHEntity.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace lvt {

class BXHCollectionViewCell : public UIKit::UICollectionViewCell {
  public:
    static inline const std::string kReuseIdentifier = "BXHCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    // A banner address that forms no URL leaves the picture shown as it was.
    void configure(const BXHEntity& chart);

    // The tile's views, for its tests.
    std::shared_ptr<UIKit::UILabel> nameLabel() const { return lblBxhName.lock(); }
    std::shared_ptr<UIKit::UIImageView> bannerView() const { return imgBXH.lock(); }

    static void registerInterfaceFile();

  private:
    std::weak_ptr<UIKit::UILabel> lblBxhName;
    std::weak_ptr<UIKit::UIImageView> imgBXH;
};

}  // namespace lvt
