#pragma once
// A topic tile of the home page: the topic's picture with its label over it.

#include <memory>

#include "browse/TopicCellOutlets.h"
#include "uikit/UICollectionViewCell.h"

namespace lvt {

class TopicHorizontalCollectionViewCell : public UIKit::UICollectionViewCell, public TopicCellOutlets {
  public:
    static inline const std::string kReuseIdentifier = "TopicHorizontalCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    void configure(const std::shared_ptr<TopicEntity>& topic);

    static void registerInterfaceFile();
};

}  // namespace lvt
